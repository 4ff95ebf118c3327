/*
 * Converts between YYYYMMDD integers, text, day counts and Unix seconds. The parsers split text by
 * position, read the parts with digits and let checked accept only real calendar dates. Arithmetic
 * goes through the day count since 1970, so month ends and leap years are left to std::chrono.
 * Only the parsers validate; the conversions and formatters expect a valid date.
 */
#include "core/dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace core {

namespace {

namespace chr = std::chrono;

chr::year_month_day to_ymd(int ymd) {
    return chr::year_month_day{chr::year{ymd / 10000}, chr::month{unsigned(ymd / 100 % 100)},
                               chr::day{unsigned(ymd % 100)}};
}

int from_ymd(const chr::year_month_day& date) {
    return int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
}

// Refuses signs and spaces as well as letters. There is no overflow check: callers pass at most
// four characters.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> checked(std::optional<int> year, std::optional<int> month,
                           std::optional<int> day) {
    if (!year || !month || !day) return std::nullopt;
    const int ymd = *year * 10000 + *month * 100 + *day;
    if (!is_valid_date(ymd)) return std::nullopt;
    return ymd;
}

}  // namespace

bool is_valid_date(int ymd) {
    // The range check keeps years to four digits; ok() then rejects days that do not exist, such
    // as 20230229.
    if (ymd < 10000101 || ymd > 99991231) return false;
    return to_ymd(ymd).ok();
}

std::optional<int> parse_compact_date(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    return checked(digits(text.substr(0, 4)), digits(text.substr(4, 2)), digits(text.substr(6, 2)));
}

std::optional<int> parse_dashed_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    return checked(digits(text.substr(0, 4)), digits(text.substr(5, 2)), digits(text.substr(8, 2)));
}

std::optional<int> parse_any_date(std::string_view text) {
    if (text.size() == 8) return parse_compact_date(text);
    // Both separators must be the same, so "2024-01/02" is refused.
    if (text.size() != 10 || text[4] != text[7] || (text[4] != '-' && text[4] != '/')) {
        return std::nullopt;
    }
    return checked(digits(text.substr(0, 4)), digits(text.substr(5, 2)), digits(text.substr(8, 2)));
}

int days_since_epoch(int ymd) { return int(chr::sys_days{to_ymd(ymd)}.time_since_epoch().count()); }

int date_from_days(int days) {
    return from_ymd(chr::year_month_day{chr::sys_days{chr::days{days}}});
}

// 20240228 plus 2 gives 20240301, as 2024 is a leap year; adding to the integer itself would give
// 20240230. Negative counts go back.
int add_days(int ymd, int days) { return date_from_days(days_since_epoch(ymd) + days); }

int weekday(int ymd) { return int(chr::weekday{chr::sys_days{to_ymd(ymd)}}.c_encoding()); }

std::string format_compact(int ymd) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", ymd);
    return text;
}

std::string format_dashed(int ymd) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
    return text;
}

int local_date_of(long long unix_seconds) {
    const std::time_t time = std::time_t(unix_seconds);
    // localtime_r fills this local buffer, so threads do not share a result as they could with
    // localtime.
    std::tm parts{};
    localtime_r(&time, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

int local_today() { return local_date_of(std::time(nullptr)); }

namespace {
constexpr long long kChinaOffsetSeconds = 8 * 3600;
constexpr long long kDaySeconds = 86400;

// Whole days and the second within the day, rounding down also before 1970.
long long china_day(long long unix_seconds) {
    // Division truncates towards zero, so a negative remainder needs one day less. For -28801
    // shifted is -1: the quotient is 0 and the result -1, which is 1969-12-31.
    const long long shifted = unix_seconds + kChinaOffsetSeconds;
    return shifted / kDaySeconds - (shifted % kDaySeconds < 0 ? 1 : 0);
}
}  // namespace

int china_date_of(long long unix_seconds) { return date_from_days(int(china_day(unix_seconds))); }

std::string china_clock_text(long long unix_seconds) {
    // Subtracting the rounded-down day keeps this within 0 to 86399, also before 1970: -28801
    // gives 86399, shown as 23:59:59.
    const long long second_of_day =
        unix_seconds + kChinaOffsetSeconds - china_day(unix_seconds) * kDaySeconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", second_of_day / 3600,
                  second_of_day / 60 % 60, second_of_day % 60);
    return text;
}

}  // namespace core
