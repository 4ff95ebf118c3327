#pragma once

#include <optional>
#include <string>
#include <string_view>

// Calendar dates as plain integers YYYYMMDD (20240102), the form stored and compared everywhere.
namespace core {

bool is_valid_date(int ymd);
std::optional<int> parse_compact_date(std::string_view text);  // "20240102"
std::optional<int> parse_dashed_date(std::string_view text);   // "2024-01-02"
std::optional<int> parse_any_date(std::string_view text);      // either form, or "2024/01/02"

int days_since_epoch(int ymd);  // 1970-01-01 is day 0
int date_from_days(int days);
int add_days(int ymd, int days);
int weekday(int ymd);  // 0 Sunday .. 6 Saturday

std::string format_compact(int ymd);
std::string format_dashed(int ymd);

int local_date_of(long long unix_seconds);  // the machine's local calendar date

// China time (Asia/Shanghai, UTC+8 all year since 1991), whatever the machine's zone: the day
// rules of points and activities follow it.
int china_date_of(long long unix_seconds);
std::string china_clock_text(long long unix_seconds);  // "08:05:09"
int local_today();

}  // namespace core
