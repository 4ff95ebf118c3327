#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace handlers {

// "stock.php" rows as JSON text: [code, "YYYYMMDD", open, high, low, close, volume], ascending;
// prices with two decimals (9390 thousandths → 9.39), volumes in whole lots.
std::string bar_rows_json(std::string_view ts_code, const std::vector<store::DailyBar>& bars);

}  // namespace handlers
