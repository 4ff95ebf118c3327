/*
 * Decides which dates are trading days and steps or lists through them one calendar day at a time.
 */
#include "market/calendar.h"

#include "core/dates.h"

namespace market {

bool is_trading_day(int ymd) {
    const int day = core::weekday(ymd);
    return day != 0 && day != 6 && !is_exchange_holiday(ymd);
}

int next_trading_day(int ymd) {
    // Moves before testing, so a trading day passed in is never its own answer.
    do {
        ymd = core::add_days(ymd, 1);
    } while (!is_trading_day(ymd));
    return ymd;
}

int previous_trading_day(int ymd) {
    do {
        ymd = core::add_days(ymd, -1);
    } while (!is_trading_day(ymd));
    return ymd;
}

std::vector<int> trading_days(int first_date, int last_date) {
    std::vector<int> days;
    // If first_date is after last_date the list is empty.
    for (int day = first_date; day <= last_date; day = core::add_days(day, 1)) {
        if (is_trading_day(day)) days.push_back(day);
    }
    return days;
}

}  // namespace market
