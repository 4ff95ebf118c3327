/*
 * Pure rules for a daily streak with a reward: each function takes the old state and today's date
 * and returns the new state, which the caller has to store. They first pass the state through
 * on_day, so a state from another day starts over before anything is decided.
 */
#include "activities/streak_rules.h"

#include <cctype>

#include "core/dates.h"

namespace activities {

namespace {

constexpr std::int64_t kChinaOffsetSeconds = 8 * 3600;
constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds down where / rounds towards zero, so times before 1970 get the right day: floor_div(-1,
// 86400) is -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::optional<std::string_view> activity_of(std::string_view id) {
    std::string folded;
    for (char c : id) {
        if (c == '-' || c == '_') continue;
        folded += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (folded == "winningstreak") return kWinningStreak;
    return std::nullopt;
}

int china_day(std::int64_t unix_seconds) {
    return core::date_from_days(int(floor_div(unix_seconds + kChinaOffsetSeconds, kSecondsPerDay)));
}

StreakState on_day(const StreakState& state, int today) {
    if (state.day == today) return state;
    StreakState fresh;
    fresh.day = today;
    return fresh;
}

bool is_completed(const StreakState& state) { return state.current >= kTargetStreak; }

// The order of the checks decides which outcome is reported, and only a counted run changes the
// streak. A missed goal sets it to 0 and still uses up one of the day's runs.
RunStep after_run(const StreakState& state, int today, bool session_seen, bool achieved) {
    StreakState next = on_day(state, today);
    if (session_seen) return {RunOutcome::repeated, next};
    if (is_completed(next)) return {RunOutcome::round_done, next};
    if (next.runs_today >= kDailyLimit) return {RunOutcome::daily_limit, next};
    next.current = achieved ? next.current + 1 : 0;
    ++next.runs_today;
    return {RunOutcome::counted, next};
}

ClaimStep claim(const StreakState& state, int today, std::string_view activity) {
    ClaimStep step;
    step.next = on_day(state, today);
    if (!is_completed(step.next)) {
        step.refusal = "挑战尚未完成，暂不能领取";
    } else if (step.next.claimed) {
        step.refusal = "奖励已领取";
    } else {
        step.next.claimed = true;
        step.reference = "activity:" + std::string(activity) + ":" + std::to_string(today) + ":" +
                         std::to_string(step.next.round);
    }
    return step;
}

// `runs_today` is kept, so a new round grants no extra runs. The higher round number gives the
// next claim a reference of its own on the same day.
StreakState reset(const StreakState& state, int today) {
    StreakState next = on_day(state, today);
    next.current = 0;
    next.claimed = false;
    ++next.round;
    return next;
}

}  // namespace activities
