/*
 * Checks a room's settings against fixed choices and derives its ticket and its China-time values.
 * The functions hold no state and can be called in any order.
 */
#include "race/room_rules.h"

#include <algorithm>
#include <initializer_list>

#include "core/dates.h"

namespace race {

namespace {

constexpr std::int64_t kChinaOffset = 8 * 3600;
constexpr std::int64_t kDay = 24 * 3600;

bool one_of(int value, std::initializer_list<int> choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// UTF-8 characters: every byte that does not continue a sequence.
std::size_t characters(const std::string& text) {
    // A continuation byte has 10 as its top bits, which the mask turns into 0x80. "比赛" is six
    // bytes, four of them continuations, so it counts as 2.
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::string> settings_problem(const store::RaceRoomSettings& s) {
    // Checks run in this order and stop at the first failure. An empty title is refused, an empty
    // notice is not.
    if (s.title.empty() || characters(s.title) > kLongestTitle) return "title";
    if (characters(s.notice) > kLongestNotice) return "notice";
    if (!one_of(s.type, {0, 1})) return "type";
    if (!one_of(s.init_capital, {100000, 500000, 1000000})) return "init_capital";
    if (!one_of(s.duration_days, {20, 60, 120, 240})) return "duration_days";
    if (!one_of(s.duration_minutes, {3, 5, 10, 15})) return "duration_minutes";
    if (!one_of(s.max_players, {2, 4, 8})) return "max_players";
    if (!one_of(s.wait_minutes, {1, 3, 5, 15})) return "wait_minutes";
    // Type 2 needs one of the listed prices; other types must carry 0, in step with ticket_of.
    if (s.enter_type == 2 ? !one_of(s.entry_points, {10, 20, 50}) : s.entry_points != 0)
        return "entry_points";
    return std::nullopt;
}

std::int64_t ticket_of(const store::RaceRoomSettings& settings) {
    return settings.enter_type == 2 ? settings.entry_points : 0;
}

std::int64_t china_day_start(std::int64_t now) {
    const std::int64_t local = now + kChinaOffset;
    // Division truncates toward zero, so negative values are shifted to round down: local -1 gives
    // day -1, not 0. For now = 60000, local is 88800, day is 1 and the result is 57600.
    const std::int64_t day = local >= 0 ? local / kDay : (local - kDay + 1) / kDay;
    return day * kDay - kChinaOffset;
}

std::string china_time_text(std::int64_t unix_seconds) {
    if (unix_seconds <= 0) return "";
    return core::format_dashed(core::china_date_of(unix_seconds)) + " " +
           core::china_clock_text(unix_seconds).substr(0, 5);
}

}  // namespace race
