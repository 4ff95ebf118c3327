#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The winning-streak challenge: qualifying runs in a row earn a reward once per round. Every
// count starts afresh at midnight China time, whatever zone the machine keeps.
namespace activities {

inline constexpr std::string_view kWinningStreak = "winning_streak";
inline constexpr int kTargetStreak = 3;
inline constexpr int kDailyLimit = 10;  // runs that count per day
inline constexpr int kRewardPoints = 10;

// The one activity every spelling of its id names ("winning-streak", "winning_streak",
// "winningStreak"), or nothing for an id we do not run.
std::optional<std::string_view> activity_of(std::string_view id);

// The calendar date YYYYMMDD in China (UTC+8 all year, no daylight saving).
int china_day(std::int64_t unix_seconds);

struct StreakState {
    int day = 0;  // the China date the figures below belong to
    int current = 0;
    int round = 0;  // rounds begun that day: a reset starts the next one
    bool claimed = false;
    int runs_today = 0;
};

// The state as it stands on `today`: a new day starts with nothing.
StreakState on_day(const StreakState& state, int today);

bool is_completed(const StreakState& state);

enum class RunOutcome {
    counted,
    repeated,     // the session was counted before: nothing changes
    round_done,   // the round is complete: runs wait for the claim or a reset
    daily_limit,  // the day's runs are used up
};

struct RunStep {
    RunOutcome outcome = RunOutcome::counted;
    StreakState next;
};

// A run the service judged (`achieved`) on `today`.
RunStep after_run(const StreakState& state, int today, bool session_seen, bool achieved);

struct ClaimStep {
    std::optional<std::string> refusal;  // the message when nothing may be paid
    StreakState next;
    std::string reference;  // names this round's reward, so it is paid once
};

ClaimStep claim(const StreakState& state, int today, std::string_view activity);

StreakState reset(const StreakState& state, int today);

}  // namespace activities
