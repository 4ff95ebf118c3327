#pragma once

#include <string>

#include "core/result.h"
#include "reports/document.h"

namespace reports {

// The report typeset on A4 pages (cairo and pango, Noto Sans CJK), charts as vector paths.
// Yields the PDF's bytes, or the reason it could not be made.
core::Result<std::string> report_pdf(const Document& document);

}  // namespace reports
