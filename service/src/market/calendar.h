#pragma once

#include <vector>

// The exchange's trading calendar: weekdays less the holiday closures of Shanghai and Shenzhen.
namespace market {

bool is_exchange_holiday(int ymd);
bool is_trading_day(int ymd);
int next_trading_day(int ymd);                                 // the first trading day after ymd
int previous_trading_day(int ymd);                             // the last trading day before ymd
std::vector<int> trading_days(int first_date, int last_date);  // both inclusive

}  // namespace market
