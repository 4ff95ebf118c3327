/*
 * Finds the last finished trading week and ranks stocks by their rise over it. strong_week works
 * on yyyymmdd dates and leaves holidays to the trading calendar; strongest takes pairs of closes
 * and does not check which week they belong to.
 */
#include "market/strong_list.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "market/calendar.h"

namespace market {

namespace {

// Maps weekday 1 to 0 days back and weekday 0 to 6.
int monday_of(int ymd) { return core::add_days(ymd, -((core::weekday(ymd) + 6) % 7)); }

// ISO 8601: the week belongs to the year of its Thursday.
std::string period_name(int ymd) {
    const int thursday = core::add_days(monday_of(ymd), 3);
    const int year = thursday / 10000;
    const int day_of_year =
        core::days_since_epoch(thursday) - core::days_since_epoch(year * 10000 + 101);
    // Thursday 20250710 has a zero-based day of 190, and 190 / 7 + 1 gives week 28.
    return std::to_string(year) + "第" + std::to_string(day_of_year / 7 + 1) + "周数据";
}

}  // namespace

StrongWeek strong_week(int latest_bar_date) {
    const int monday = monday_of(latest_bar_date);
    // Asking for the next trading day lets a week end on Thursday when Friday is a holiday.
    const bool week_over = next_trading_day(latest_bar_date) >= core::add_days(monday, 7);
    const int week_end = week_over ? latest_bar_date : previous_trading_day(monday);
    // Monday is worked out again from week_end, which may lie more than one week back after a long
    // holiday.
    return {previous_trading_day(monday_of(week_end)), week_end, period_name(week_end)};
}

std::vector<StrongStock> strongest(const std::vector<store::WeeklyClose>& closes,
                                   std::size_t count) {
    std::vector<StrongStock> list;
    for (const auto& close : closes) {
        if (close.previous_close <= 0) continue;
        const double change = std::round(double(close.week_close - close.previous_close) /
                                         double(close.previous_close) * 10000) /
                              100;
        // Tests the rounded figure, so a rise of 0.004 % counts as none.
        if (change <= 0) continue;
        list.push_back({close.stock.name, close.stock.ts_code, change, close.theme});
    }
    std::sort(list.begin(), list.end(), [](const StrongStock& a, const StrongStock& b) {
        return a.change != b.change ? a.change > b.change : a.code < b.code;
    });
    if (list.size() > count) list.resize(count);
    return list;
}

}  // namespace market
