#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "store/records.h"

namespace importer {

struct BadRow {
    int line;
    std::string reason;
};

// What one file brings: its stocks with names and bars, and the rows that were left out.
struct FileContent {
    std::vector<store::StockData> stocks;
    std::vector<BadRow> bad_rows;
    std::size_t good_rows = 0;
};

// What the database already knows of a stock, for layouts that carry no names.
using KnownStock = std::function<std::optional<store::StockEntry>(const std::string& ts_code)>;

// Reads a whole CSV file (UTF-8). A file fails as a whole when its layout is unknown or it
// names no stock; single bad rows are reported and skipped.
core::Result<FileContent> read_csv_file(std::string_view content, std::string_view file_name,
                                        int latest_date, const KnownStock& known);

// The stock a file is about, from names like "sz000001.csv", "000001.SZ.csv" or "600036.csv".
std::optional<std::string> code_from_file_name(std::string_view file_name);

}  // namespace importer
