#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace importer {

// One CSV line into its fields: commas separate, double quotes may wrap a field ("" is a quote).
// Surrounding spaces and a trailing carriage return are dropped.
std::vector<std::string> split_csv_line(std::string_view line);

// The file's lines with their 1-based numbers, without a leading byte-order mark.
struct NumberedLine {
    int number;
    std::string_view text;
};
std::vector<NumberedLine> csv_lines(std::string_view content);

}  // namespace importer
