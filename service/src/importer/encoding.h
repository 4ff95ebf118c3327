#pragma once

#include <optional>
#include <string>

namespace importer {

// The text as UTF-8: kept when it already is, else read as GB18030 (the encoding of CSV files
// saved by Chinese spreadsheet programs). Nullopt when it is neither.
std::optional<std::string> as_utf8(std::string content);

}  // namespace importer
