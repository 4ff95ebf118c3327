#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace handlers {

// "stock.php" rows as JSON text: [code, "YYYYMMDD", open, high, low, close, volume], ascending.
std::string bar_rows_json(std::string_view ts_code, const std::vector<store::DailyBar>& bars);
// A price in thousandths of a yuan as a JSON number with at least two decimals: 9390 → 9.39.
std::string price_text(std::int64_t thousandths);

}  // namespace handlers
