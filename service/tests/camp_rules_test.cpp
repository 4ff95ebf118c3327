// The camp engine's rules without the service: plans to asks, the calendar, outcomes, the
// replayed trading account, scoring and the five figures.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "camp/day_plan.h"
#include "camp/exercises.h"
#include "camp/figures.h"
#include "camp/lifecycle.h"
#include "camp/scoring.h"
#include "camp/trade_replay.h"

namespace {

using nlohmann::json;

// Tallies the asks of one kind by pattern. Comparing the resulting map ignores the order of the
// asks, so a shuffled day still matches, while a missing or extra pattern fails.
std::map<std::string, int> count_by(const camp::DayAsks& day, camp::SegmentKind kind) {
    std::map<std::string, int> counts;
    for (const auto& ask : day.asks)
        if (ask.kind == kind) ++counts[ask.pattern];
    return counts;
}

// The fixed seed makes each run draw the same asks. The cases share one generator, so reordering
// them changes which patterns are drawn, but the expected counts per kind do not depend on the
// draw.
TEST(CampDayAsks, FollowThePlanAndAlwaysMakeEleven) {
    std::mt19937_64 rng(7);
    struct Case {
        const char* what;
        json plan;
        std::string mode;
        // Compared as a whole map, so a kind left out here must not occur in the day at all.
        std::map<camp::SegmentKind, int> kinds;
    };
    // A null saved plan makes plan_for_day fall back to the built-in days. Day 6 mixes 4 + 3 + 4 =
    // 11 asks and day 7 mixes 2 + 2 + 7 = 11. In the short plan, doji 2 leaves nine asks to fill.
    // In the long one, piercing_line is not a known key, and the remaining 9 + 9 = 18 are cut to
    // 11.
    const std::vector<Case> cases = {
        {"built-in day 1", camp::plan_for_day(json(), 1), "recognition", {{camp::SegmentKind::recognition, 11}}},
        {"built-in day 3", camp::plan_for_day(json(), 3), "prediction", {{camp::SegmentKind::prediction, 11}}},
        {"built-in day 5", camp::plan_for_day(json(), 5), "trading", {{camp::SegmentKind::trading, 11}}},
        {"built-in day 6", camp::plan_for_day(json(), 6), "comprehensive",
         {{camp::SegmentKind::recognition, 4}, {camp::SegmentKind::prediction, 3}, {camp::SegmentKind::trading, 4}}},
        {"built-in day 7", camp::plan_for_day(json(), 7), "comprehensive",
         {{camp::SegmentKind::recognition, 2}, {camp::SegmentKind::prediction, 2}, {camp::SegmentKind::trading, 7}}},
        {"counts short of eleven are topped up",
         {{"mode", "recognition"}, {"patternDistribution", {{"doji", 2}}}, {"patterns", {"doji"}}},
         "recognition", {{camp::SegmentKind::recognition, 11}}},
        {"counts past eleven are trimmed, unknown keys dropped",
         {{"mode", "trading"}, {"patternDistribution", {{"doji", 9}, {"hammer", 9}, {"piercing_line", 5}}}},
         "trading", {{camp::SegmentKind::trading, 11}}},
        {"an unknown mode plays recognition", {{"mode", "dance"}}, "recognition",
         {{camp::SegmentKind::recognition, 11}}},
    };
    for (const auto& c : cases) {
        const auto day = camp::day_asks(c.plan, rng);
        EXPECT_EQ(day.mode, c.mode) << c.what;
        ASSERT_EQ(day.asks.size(), 11u) << c.what;
        std::map<camp::SegmentKind, int> kinds;
        for (const auto& ask : day.asks) {
            ++kinds[ask.kind];
            // Each ask has to name a pattern that the exercise table can find, otherwise no
            // exercise could be built from it. This also catches an unknown plan key that slips
            // through.
            EXPECT_NE(camp::find_pattern(ask.pattern), nullptr) << c.what << ": " << ask.pattern;
        }
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}

// An empty array of saved plans falls back to the built-in day just as null does. Five patterns at
// two each plus one bearish_engulfing make the eleven, so no topping up or trimming blurs the
// distribution.
TEST(CampDayAsks, DayOneIsTheReversalDistribution) {
    std::mt19937_64 rng(1);
    const auto day = camp::day_asks(camp::plan_for_day(json::array(), 1), rng);
    const std::map<std::string, int> expected = {{"morning_star", 2}, {"evening_star", 2}, {"hammer", 2},
                                                 {"hanging_man", 2}, {"bullish_engulfing", 2},
                                                 {"bearish_engulfing", 1}};
    EXPECT_EQ(count_by(day, camp::SegmentKind::recognition), expected);
}

// Saved plans are looked up by their "day" field, not by position: the only entry sits at index 0
// but serves day 2. Day 1 has no entry and gets the built-in recognition plan.
TEST(CampDayAsks, ASavedPlanWinsOverTheBuiltInOne) {
    const json saved = json::array({{{"day", 2}, {"mode", "prediction"}, {"patterns", {"doji"}}}});
    EXPECT_EQ(camp::plan_for_day(saved, 2)["mode"], "prediction");
    EXPECT_EQ(camp::plan_for_day(saved, 1)["mode"], "recognition");
}

// The state follows from the start date, today's date and the days on record. Each day summary
// holds the day number, whether it is done, and its score.
TEST(CampLifecycle, DaysFollowTheChinaCalendar) {
    struct Case {
        const char* what;
        int today;
        std::vector<camp::DaySummary> days;
        std::string status;
        int progress;
        std::string today_status;
        int completed;
    };
    const int start = 20250101;
    // The start date counts as day 1, so 20250103 is day 3. On 20250108 the count would be 8, but
    // progress stays at 7 and the status becomes "expired" because days are missing. With all
    // seven done the camp is "completed" even though 20250107 is still inside it. Today's status
    // concerns the current day alone, which is why day 3 is "pending" with day 1 done.
    const std::vector<Case> cases = {
        {"opening day", 20250101, {}, "active", 1, "pending", 0},
        {"day 1 issued", 20250101, {{1, false, 0}}, "active", 1, "in_progress", 0},
        {"day 1 done", 20250101, {{1, true, 88}}, "active", 1, "completed", 1},
        {"third day, day 1 done", 20250103, {{1, true, 88}}, "active", 3, "pending", 1},
        {"last day", 20250107, {{1, true, 88}}, "active", 7, "pending", 1},
        {"after the last day with days missing", 20250108, {{1, true, 88}}, "expired", 7, "pending", 1},
        {"all seven done", 20250107,
         {{1, true, 110}, {2, true, 110}, {3, true, 110}, {4, true, 110}, {5, true, 110}, {6, true, 110}, {7, true, 110}},
         "completed", 7, "completed", 7},
    };
    for (const auto& c : cases) {
        const auto state = camp::lifecycle_of(start, c.today, c.days);
        EXPECT_EQ(state.status, c.status) << c.what;
        EXPECT_EQ(state.day_progress, c.progress) << c.what;
        // Today is not counted as remaining: day 1 leaves 6, and both the last day and an expired
        // camp leave 0.
        EXPECT_EQ(state.remaining_days, 7 - c.progress) << c.what;
        EXPECT_EQ(state.today_status, c.today_status) << c.what;
        EXPECT_EQ(state.completed_days, c.completed) << c.what;
    }
    // A camp covers seven days including its first, so the end is the start plus six: 28 January
    // to 3 February. Crossing the month shows that this is calendar arithmetic, since adding 6 to
    // the integer would give 20250134.
    EXPECT_EQ(camp::camp_end_date(20250128), 20250203);
    // The same six days counted backwards give the earliest start date whose camp still runs
    // today.
    EXPECT_EQ(camp::live_since(20250107), 20250101);
}

// Each band includes its lower edge: 80, 60 and 40 belong to the higher level, and 79.9, 59.9 and
// 39.9 to the one below.
TEST(CampLifecycle, LevelBandsOnTheHundredScale) {
    const std::vector<std::pair<double, std::string>> cases = {
        {100, "platinum"}, {80, "platinum"}, {79.9, "gold"}, {60, "gold"},
        {59.9, "silver"},  {40, "silver"},   {39.9, "bronze"}, {0, "bronze"}};
    for (const auto& [score, level] : cases) EXPECT_EQ(camp::level_of(score), level) << score;
    // Seven full days are 100; one full day of seven is 14.3.
    EXPECT_EQ(camp::overall_score({{1, true, 110}}), 14.3);
}

// Builds bars that open and close at the given value, with the high 1 % above and the low 1 %
// below. Tests can thus reason from closes alone, while the amplitude checks still have a real
// high and low.
std::vector<camp::Candle> closes(const std::vector<double>& values) {
    std::vector<camp::Candle> bars;
    for (double v : values) bars.push_back({v, v * 1.01, v * 0.99, v});
    return bars;
}

// The fifth bar after the pattern decides: 10.2 against 10 is exactly +2 % and a rise, 10.19 is
// +1.9 % and flat. The bars between swing to 10.5 and 9.5, which would change the result if any of
// them were used.
TEST(CampOutcome, TwoPercentEitherWayOfThePatternsLastClose) {
    const std::vector<std::pair<double, std::string>> cases = {
        {10.2, "rise"}, {10.19, "flat"}, {9.81, "flat"}, {9.8, "fall"}, {12, "rise"}};
    for (const auto& [fifth, outcome] : cases) {
        const auto bars = closes({10, 10.5, 9.5, 10.1, 9.9, fifth});
        EXPECT_EQ(camp::outcome_after(bars, 0), outcome) << fifth;
    }
    auto zero = closes({10, 11, 11, 11, 11, 11});
    zero[0].close = 0;
    EXPECT_EQ(camp::outcome_after(zero, 0), "flat");  // a close of 0 divides nothing
    // Only one bar follows the pattern, so there is no fifth close to judge and the 10 % rise is
    // not counted.
    EXPECT_EQ(camp::outcome_after(closes({10, 11}), 0), "flat");
    // The lowest low is the divisor of the amplitude, so a low of 0 has to yield 0 instead of a
    // division by zero.
    auto no_low = closes({10, 11});
    no_low[1].low = 0;
    EXPECT_EQ(camp::amplitude(no_low, 0, 1), 0);
    EXPECT_EQ(camp::amplitude(closes({10, 11}), 0, 1), 12.22);  // (11.11 − 9.9) / 9.9
}

// Makes one date per bar by adding to an integer, which gives real dates for up to 31 bars. The
// replay takes the dates alongside the bars, so n has to match the bar count.
std::vector<int> dates_for(std::size_t n) {
    std::vector<int> dates;
    for (std::size_t i = 0; i < n; ++i) dates.push_back(20240101 + int(i));
    return dates;
}

// Each order gives the bar index, true for a buy or false for a sell, and the ratio to trade. The
// score is twice the return in percent, kept between 0 and 10: 3.21 % gives 6.42, 10 % is capped
// at 10, and a loss gives 0.
TEST(CampTradeReplay, TheServiceReplaysOrdersOnItsOwnCloses) {
    using camp::CampOrder;
    struct Case {
        const char* what;
        std::vector<double> closes;
        std::vector<CampOrder> orders;
        double return_rate;
        double score;
        int sells;
        double win_rate;
        // Stands at 999 when there are wins but no losses to divide by, and at 0 when there are no
        // wins.
        double profit_loss;
    };
    // The last case, traced: half of 200000 buys 10000 shares at 10, sold at 11 for a gain of
    // 10000. Half of the new 210000 buys 10500 shares at 10, sold at 9 for a loss of 10500. The
    // account ends at 199500, a return of -0.25 %, with 10000 / 10500 = 0.95 as the profit-loss
    // ratio.
    const std::vector<Case> cases = {
        {"no trade", {10, 11, 12}, {}, 0, 0, 0, 0, 0},
        {"all in, up 5 %: full marks", {10, 10, 10.5}, {{1, true, 1}, {2, false, 1}}, 5, 10, 1, 100, 999},
        {"held to the end is sold there", {10, 10, 10.321}, {{1, true, 1}}, 3.21, 6.42, 1, 100, 999},
        {"a loss scores 0", {10, 10, 9.5}, {{1, true, 1}, {2, false, 1}}, -5, 0, 1, 0, 0},
        {"before trading began: ignored", {10, 10, 12}, {{0, true, 1}}, 0, 0, 0, 0, 0},
        {"buy on the last bar: refused", {10, 10, 12}, {{2, true, 1}}, 0, 0, 0, 0, 0},
        {"second trade on a bar: refused", {10, 10, 11, 11}, {{1, true, 1}, {1, false, 1}, {3, false, 1}}, 10, 10, 1, 100, 999},
        {"odd ratio: refused", {10, 10, 11}, {{1, true, 0.33}}, 0, 0, 0, 0, 0},
        {"a win and a loss", {10, 10, 11, 10, 9, 9}, {{1, true, 0.5}, {2, false, 1}, {3, true, 0.5}, {4, false, 1}}, -0.25, 0, 2, 50, 0.95},
    };
    for (const auto& c : cases) {
        const auto bars = closes(c.closes);
        // Trading opens at bar 1 with 200000 in cash, so an order on bar 0 comes too early.
        // Refused orders leave the account as it was and do not stop the orders after them.
        const auto out = camp::replay_trades(bars, dates_for(bars.size()), 1, c.orders, 200000);
        // The tolerance is half of the second decimal, so an expected 0.95 also accepts an
        // unrounded 0.952.
        EXPECT_NEAR(out.return_rate, c.return_rate, 0.005) << c.what;
        EXPECT_NEAR(out.score, c.score, 0.005) << c.what;
        EXPECT_EQ(out.sell_count, c.sells) << c.what;
        EXPECT_NEAR(out.win_rate, c.win_rate, 0.005) << c.what;
        EXPECT_NEAR(out.profit_loss_ratio, c.profit_loss, 0.005) << c.what;
    }
}

TEST(CampTradeReplay, LotsAndPartialSells) {
    // 200000 at 12.34: at most 16200 shares; a quarter is 4000 (whole lots), not 4050.
    const auto bars = closes({12.34, 12.34, 12.34, 13});
    // The sell ratio applies to the shares held, not to the capital: a quarter of 4000 is 1000.
    // The 3000 left over are sold on bar 3, the last one.
    const auto out = camp::replay_trades(bars, dates_for(4), 1,
                                         {{1, true, 0.25}, {2, false, 0.25}}, 200000);
    ASSERT_EQ(out.transactions.size(), 3u);  // newest first: the forced sale at the end
    EXPECT_EQ(out.transactions[2]["shares"], 4000);
    EXPECT_EQ(out.transactions[1]["shares"], 1000);
    EXPECT_EQ(out.transactions[0]["action"], "自动卖出");
    EXPECT_EQ(out.transactions[0]["shares"], 3000);
    EXPECT_EQ(out.avg_position_ratio, 50);  // 25, 25 and the forced 100
}

// The later sale is listed before the earlier buy, as in a newest-first record. Three entries have
// to be skipped without failing the whole list: one whose index is text, one without an index, and
// one that is not an object.
TEST(CampTradeReplay, ReadsTheClientsRecordsNewestFirst) {
    const json records = json::parse(R"([
        {"klineIndex": 3, "action": "卖出", "ratio": 1, "price": 999},
        {"klineIndex": 1, "action": "买入", "ratio": 1, "price": 0.01},
        {"klineIndex": "x", "action": "买入"}, {"action": "卖出"}, "junk"])");
    const auto orders = camp::read_orders(records);
    ASSERT_EQ(orders.size(), 2u);
    // Bought at 10 and sold at 10.4 makes 4 %. The claimed prices of 0.01 and 999 would give an
    // enormous return if they were used.
    const auto bars = closes({10, 10, 10, 10.4});
    const auto out = camp::replay_trades(bars, dates_for(4), 1, orders, 200000);
    EXPECT_NEAR(out.return_rate, 4, 0.005);  // the service's closes, not the claimed prices
}

// In a recognition segment the pattern's own key is the right answer, so both fields hold the same
// value.
json recognition_segment(const std::string& key) {
    return {{"type", "recognition"}, {"pattern", key}, {"correctAnswer", key}};
}

// Answers are paired with issued segments by position, and each right one earns 10. The first is
// right and earns 10 despite its claim of 0, the second is wrong and earns 0 despite its claim of
// 10, and the third earns 10 with no claim at all: 20 of 30.
TEST(CampScoring, AnswersAgainstTheServicesKeyNotTheClientsClaims) {
    const json issued = json::array({recognition_segment("doji"), recognition_segment("hammer"),
                                     {{"type", "prediction"}, {"pattern", "doji"}, {"correctAnswer", "rise"}}});
    const json submitted = json::array({
        {{"userAnswer", "doji"}, {"isCorrect", false}, {"score", 0}},
        {{"userAnswer", "doji"}, {"isCorrect", true}, {"score", 10}},  // a false claim
        {{"userAnswer", "rise"}},
    });
    const auto scored = camp::score_day(issued, submitted);
    EXPECT_EQ(scored["score"], 20);
    EXPECT_EQ(scored["maxScore"], 30);
    EXPECT_EQ(scored["correctCount"], 2);
    EXPECT_EQ(scored["segments"][1]["isCorrect"], false);
    // Fewer answers than segments: the rest score 0.
    EXPECT_EQ(camp::score_day(issued, json::array({{{"userAnswer", "doji"}}}))["score"], 10);
    // A submission that is not an array counts as no answers and does not throw.
    EXPECT_EQ(camp::score_day(issued, "junk")["score"], 0);
}

// A single buy at 10 with everything is sold at the closing 10.5, which makes 5 % and the full 10
// points. The idle submission makes the same claims but carries no transactions, so it scores 0.
TEST(CampScoring, TradingSegmentsAreReplayed) {
    json bars = json::array();
    for (double c : {10.0, 10.0, 10.5})
        bars.push_back({{"trade_date", "20240102"}, {"open", c}, {"high", c}, {"low", c}, {"close", c}});
    const json issued = json::array({{{"type", "trading"}, {"pattern", "doji"}, {"klineData", bars},
                                      {"tradableStartIndex", 1}, {"initialCapital", 200000}}});
    const json submitted = json::array({{{"score", 10}, {"isCorrect", true},
        {"tradingDetails", {{"transactions", json::array({{{"klineIndex", 1}, {"action", "买入"}, {"ratio", 1}}})}}}}});
    const auto scored = camp::score_day(issued, submitted);
    EXPECT_EQ(scored["score"], 10);
    EXPECT_EQ(scored["segments"][0]["trading"]["returnRate"], 5);
    const auto idle = camp::score_day(issued, json::array({{{"score", 10}, {"isCorrect", true}}}));
    EXPECT_EQ(idle["score"], 0);
}

TEST(CampFigures, RecordsReadAsTheClientsAnalysisReadsThem) {
    // Numbers may arrive as text, so "8" reads as 8. The figures treat gaps differently: the
    // missing return still counts in the divisor, (8 + 0 + 2) / 3, while the unreadable win rate
    // does not, (70 + 50) / 2.
    const std::vector<json> records = {
        {{"totalReturnRate", "8"}, {"winRate", 70}, {"maxDrawdown", 5}, {"profitLossRatio", "全胜"},
         {"transactions", json::array({{{"ratio", 0.5}}, {{"ratio", ""}}})}},
        {{"winRate", "x"}, {"maxDrawdown", 15}, {"profitLossRatio", 25}},
        {{"totalReturnRate", 2}, {"winRate", 50}, {"maxDrawdown", 10}, {"profitLossRatio", 0}},
    };
    const auto f = camp::figures_of_records(records);
    EXPECT_NEAR(f.avg_return, 10.0 / 3, 0.01);  // a missing return counts as 0
    EXPECT_EQ(f.avg_win_rate, 60);              // "x" is left out
    EXPECT_EQ(f.avg_max_drawdown, 10);
    EXPECT_EQ(f.avg_profit_loss_ratio, 10);     // "全胜" and 25 both 10; 0 left out
    EXPECT_EQ(f.avg_position_ratio, 50);
    // With no records at all, the position ratio falls back to 50, not to 0.
    EXPECT_EQ(camp::figures_of_records({}).avg_position_ratio, 50);
}

TEST(CampFigures, ComparisonCountsADrawdownFallAsAnImprovement) {
    // Both sides start from the same defaults, so only the figures set below can differ and the
    // other three count as unchanged.
    camp::FiveFigures before, after;
    before.avg_max_drawdown = 12;
    after.avg_max_drawdown = 10.8;
    after.avg_return = 2;
    const auto comparison = camp::comparison_json(before, after);
    // The improvement is after minus before, so here a negative number is the good result. The
    // exact comparison holds only because the value is rounded: 10.8 - 12 in floating point is not
    // quite -1.2.
    EXPECT_EQ(comparison["avgMaxDrawdown"]["improvement"], -1.2);
    const auto indicators = camp::indicator_comparison(before, after);
    EXPECT_EQ(indicators["summary"]["improvedCount"], 2);
    EXPECT_EQ(indicators["summary"]["unchangedCount"], 3);
    // The direction describes the number's movement, not its merit: the drawdown is "down" and
    // still one of the two improved.
    EXPECT_EQ(indicators["indicators"][2]["changeDirection"], "down");
    EXPECT_EQ(indicators["indicators"][0]["changeText"], "+2.00%");
}

}  // namespace
