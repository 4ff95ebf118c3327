#pragma once

#include <string>

#include "reports/document.h"

namespace reports {

// A whole page with its own styles and charts as inline SVG; it loads nothing else.
std::string report_html(const Document& document);

}  // namespace reports
