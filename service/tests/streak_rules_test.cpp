// The winning-streak rules and the verdict a stored record gives, without a service.
#include <gtest/gtest.h>

#include "activities/run_verdict.h"
#include "activities/streak_rules.h"

namespace {

using activities::RunOutcome;
using activities::StreakState;

// Days are whole numbers written as year, month and day. Adding 1 gives the next day only inside a
// month, which holds for the 5th.
constexpr int kDay = 20240105;

// The fields are filled by position, and the order of the parameters differs from theirs:
// runs_today is the second argument here but the last field. A change to the order of the fields
// must be followed here. The state belongs to kDay, so passing a later day to a rule makes it
// stale.
StreakState state(int current, int runs_today, bool claimed = false, int round = 0) {
    return {kDay, current, round, claimed, runs_today};
}

TEST(StreakRules, ARunMovesTheStreakByTheServicesVerdict) {
    struct Case {
        const char* name;
        StreakState before;
        int day;
        bool seen;
        bool achieved;
        RunOutcome outcome;
        int current_after;
        int runs_after;
    };
    // A round is complete at 3 and a day takes 10 runs. A missed goal still uses up a run: streak
    // 2 with 2 runs becomes 0 with 3. Repeated, surplus and over-limit runs change neither number.
    // A new day clears both before the run is counted, so streak 2 with 10 runs becomes 1 and 1
    // after a good run. The empty state of the first case holds no day yet and is treated the same
    // way.
    const Case cases[] = {
        {"first good run", {}, kDay, false, true, RunOutcome::counted, 1, 1},
        {"good run adds one", state(1, 1), kDay, false, true, RunOutcome::counted, 2, 2},
        {"third good run completes", state(2, 2), kDay, false, true, RunOutcome::counted, 3, 3},
        {"a missed goal clears the streak", state(2, 2), kDay, false, false, RunOutcome::counted, 0, 3},
        {"a session counts once", state(1, 1), kDay, true, true, RunOutcome::repeated, 1, 1},
        {"a complete round takes no runs", state(3, 3), kDay, false, true, RunOutcome::round_done, 3, 3},
        {"the tenth run still counts", state(0, 9), kDay, false, true, RunOutcome::counted, 1, 10},
        {"the eleventh does not", state(0, 10), kDay, false, true, RunOutcome::daily_limit, 0, 10},
        {"a new day starts afresh", state(2, 10), kDay + 1, false, true, RunOutcome::counted, 1, 1},
        {"yesterday's complete round is gone", state(3, 3, true), kDay + 1, false, false,
         RunOutcome::counted, 0, 1},
    };
    for (const auto& c : cases) {
        const auto step = activities::after_run(c.before, c.day, c.seen, c.achieved);
        EXPECT_EQ(step.outcome, c.outcome) << c.name;
        EXPECT_EQ(step.next.current, c.current_after) << c.name;
        EXPECT_EQ(step.next.runs_today, c.runs_after) << c.name;
        // The next state carries the day of the run even when the run was not counted.
        EXPECT_EQ(step.next.day, c.day) << c.name;
    }
}

TEST(StreakRules, TheRewardIsClaimedOncePerCompleteRound) {
    // A refusal that is set means no reward. Here the streak stands at 2 of the 3 needed; in the
    // next line it is complete but already claimed.
    EXPECT_TRUE(activities::claim(state(2, 2), kDay, "winning_streak").refusal);
    EXPECT_TRUE(activities::claim(state(3, 3, true), kDay, "winning_streak").refusal);
    // Completed yesterday: the day's reset took it away.
    EXPECT_TRUE(activities::claim(state(3, 3), kDay + 1, "winning_streak").refusal);

    const auto first = activities::claim(state(3, 3), kDay, "winning_streak");
    ASSERT_FALSE(first.refusal);
    EXPECT_TRUE(first.next.claimed);
    // The claim is remembered only in the state it returns, so a caller has to keep that state;
    // claiming again from it is refused.
    EXPECT_TRUE(activities::claim(first.next, kDay, "winning_streak").refusal);

    // After a reset the next round is paid under a reference of its own.
    auto again = activities::reset(first.next, kDay);
    EXPECT_EQ(again.current, 0);
    EXPECT_FALSE(again.claimed);
    // A reset clears the streak and the claim but not the day's runs, so starting a new round does
    // not give more than the 10 runs a day.
    EXPECT_EQ(again.runs_today, 3);
    // Stands in for three good runs, which would only repeat the test above.
    again.current = 3;
    const auto second = activities::claim(again, kDay, "winning_streak");
    ASSERT_FALSE(second.refusal);
    EXPECT_NE(second.reference, first.reference);
}

TEST(StreakRules, TheDayTurnsAtMidnightInChina) {
    struct Case {
        std::int64_t unix_seconds;
        int day;
    };
    // China is 8 hours, or 28800 seconds, ahead of UTC. 1704470399 plus 28800 is 1704499199, one
    // second short of midnight. The last case comes to -1 after the shift and must round down to
    // the day before 1970; plain integer division would cut it to 0 and give 1 January.
    const Case cases[] = {
        {1704470399, 20240105},  // 2024-01-05 23:59:59 in China, 15:59:59 UTC
        {1704470400, 20240106},  // 00:00:00 in China, still the 5th in UTC
        {1704412800, 20240105},  // 00:00 UTC is 08:00 in China
        {1709222399, 20240229},  // leap day, last second
        {1709222400, 20240301},
        {0, 19700101},
        {-28801, 19691231},
    };
    for (const auto& c : cases) EXPECT_EQ(activities::china_day(c.unix_seconds), c.day) << c.unix_seconds;
}

TEST(StreakRules, EverySpellingOfTheIdNamesOneActivity) {
    for (const char* id : {"winning-streak", "winning_streak", "winningStreak", "WINNING_STREAK"}) {
        // The check is fatal because the next line reads the value, which must be there.
        ASSERT_TRUE(activities::activity_of(id)) << id;
        EXPECT_EQ(*activities::activity_of(id), activities::kWinningStreak) << id;
    }
    // A mere beginning of the id and the id with something added are both unknown, so the match
    // covers the whole text.
    for (const char* id : {"", "winning", "winning-streak-2", "losing_streak"})
        EXPECT_FALSE(activities::activity_of(id)) << id;
}

TEST(RunVerdict, EveryGoalOfTheStoredRecordMustBeReached) {
    // Puts the goals into the record as raw text, so a case can also supply something that is not
    // a list, such as the empty string further down.
    const auto with = [](const std::string& goals, const std::string& figures) {
        return R"({"selectedTargets":)" + goals + "," + figures + "}";
    };
    // The return is a number and the other figures are text, so both forms have to be read.
    const std::string figures =
        R"("totalReturnRate":5.2,"maxDrawdown":"8.00","winRate":"50.00","profitLossRatio":"1.50")";
    struct Case {
        const char* name;
        std::string record;
        bool reached;
    };
    // Most figures must be at least the goal, but the drawdown must be at most the goal: 8.00
    // meets 8 and misses 7.99. With several goals one miss is enough, as 5.2 meets 5 but 1.50 does
    // not meet 2. Having no goals, or one of an unknown name, counts as not reached. A figure that
    // cannot be read counts as 0, which falls short of 0.01.
    const Case cases[] = {
        {"return reached", with(R"([{"name":"totalReturnRate","value":"5"}])", figures), true},
        {"return missed", with(R"([{"name":"totalReturnRate","value":"6"}])", figures), false},
        {"equal reaches", with(R"([{"name":"winRate","value":"50"}])", figures), true},
        {"drawdown at most", with(R"([{"name":"maxDrawdown","value":"8"}])", figures), true},
        {"drawdown above", with(R"([{"name":"maxDrawdown","value":"7.99"}])", figures), false},
        {"all of several",
         with(R"([{"name":"totalReturnRate","value":"5"},{"name":"profitLossRatio","value":"2"}])",
              figures),
         false},
        {"全胜 reaches any ratio",
         with(R"([{"name":"profitLossRatio","value":"99"}])", R"("profitLossRatio":"全胜")"), true},
        {"no goals reach nothing", with("[]", figures), false},
        {"empty text goals", with(R"("")", figures), false},
        {"unknown goal", with(R"([{"name":"luck","value":"0"}])", figures), false},
        {"unreadable figure is 0",
         with(R"([{"name":"totalReturnRate","value":"0.01"}])", R"("totalReturnRate":"abc")"), false},
    };
    for (const auto& c : cases) {
        const auto verdict = activities::goals_reached(c.record);
        // There are two answers here: whether the record could be read, and whether its goals were
        // reached. A missed goal is a valid result holding false, not a failure.
        ASSERT_TRUE(verdict) << c.name << ": " << verdict.error();
        EXPECT_EQ(*verdict, c.reached) << c.name;
    }
    // Text that is not JSON, and JSON that is not an object, are failures and not missed goals.
    EXPECT_FALSE(activities::goals_reached("not json"));
    EXPECT_FALSE(activities::goals_reached("[1,2]"));
}

}  // namespace
