#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace market {

// The week the strong list covers: the latest week of the data that has ended.
struct StrongWeek {
    int previous_week_end = 0;  // last trading day of the week before
    int week_end = 0;           // last trading day of the week
    std::string period_name;    // "2025第28周数据"
};
StrongWeek strong_week(int latest_bar_date);

struct StrongStock {
    std::string name;
    std::string code;
    double change = 0;  // percent, two decimals
    std::string theme;
};

// Up to count stocks that rose most over the week, ties broken by code; a stock that did not
// rise is no strong stock, so the list may be shorter.
std::vector<StrongStock> strongest(const std::vector<store::WeeklyClose>& closes,
                                   std::size_t count);

}  // namespace market
