// The report's figures: the service replays a run over its own bars and sums up periods.
#include <gtest/gtest.h>

#include "reports/period_analysis.h"
#include "reports/run_analysis.h"
#include "reports/run_input.h"
#include "reports/suggestions.h"

namespace reports {
namespace {

// Five days, closes 10, 11, 12, 9, 13 yuan; each day's range one yuan either side.
std::vector<store::DailyBar> five_days() {
    std::vector<store::DailyBar> bars;
    const int dates[] = {20240102, 20240103, 20240104, 20240105, 20240108};
    const int closes[] = {10, 11, 12, 9, 13};
    for (int i = 0; i < 5; ++i) {
        // Bars hold prices in thousandths of a yuan, so 10 yuan is 10000 and the 1000 added or
        // taken below is one yuan.
        const std::int64_t c = closes[i] * 1000;
        bars.push_back({dates[i], c, c + 1000, c - 1000, c, 100});
    }
    return bars;
}

// The last value is the trade's ratio, not a price: the replay takes its prices from the bars.
Trade buy(int date, long long shares) { return {date, true, shares, 1}; }
Trade sell(int date, long long shares) { return {date, false, shares, 1}; }

// Each run starts with 10000 yuan, enough for exactly 1000 shares at the first close. The record
// wants goals before trades, the reverse of the parameters here.
RunInput run_with(std::vector<Trade> trades, std::vector<Goal> goals = {}) {
    return {"1704412800-aaaaa", "000001.SZ", "平安银行", 20240102, 20240108, 10000, goals, trades};
}

struct RunCase {
    const char* name;
    std::vector<Trade> trades;
    double total_return, max_drawdown, win_rate;
    std::string profit_loss;
    int skipped;
};

TEST(RunAnalysis, ReplaysTheTradesAtEachDaysClose) {
    // The loss and win, traced: 100 shares bought at 11 and sold at 9 lose 200, and the next 100
    // from 9 to 13 gain 400, so the run ends at 10200, 2 percent up, with a ratio of 400 / 200.
    // The account peaked at 10100 on the third day and fell to 9800, a drawdown of 300 / 10100. In
    // the row with 3 skipped trades one date has no bar, one buy costs 50000, and the sale finds
    // nothing held.
    const RunCase cases[] = {
        {"no trade", {}, 0, 0, 0, "0", 0},
        {"one winning round trip", {buy(20240102, 100), sell(20240104, 100)}, 2, 0, 100, "全胜", 0},
        {"full position through the dip", {buy(20240102, 1000), sell(20240108, 1000)}, 30, 25, 100,
         "全胜", 0},
        {"a loss and a win",
         {buy(20240103, 100), sell(20240105, 100), buy(20240105, 100), sell(20240108, 100)},
         2, 3.0 / 101 * 100, 50, "2.00", 0},
        {"a sale at the buy price is a loss", {buy(20240102, 100), sell(20240102, 100)}, 0, 0, 0,
         "0", 0},
        {"trades the bars or the cash cannot carry",
         {buy(20231229, 100), buy(20240102, 5000), sell(20240103, 100)}, 0, 0, 0, "0", 3},
        {"a holding never sold is valued at the last close", {buy(20240105, 1000)}, 40, 0, 0, "0",
         0},
    };
    for (const auto& c : cases) {
        const auto a = analyse_run(run_with(c.trades), five_days());
        ASSERT_TRUE(a.ok()) << c.name;
        EXPECT_NEAR(a->total_return, c.total_return, 1e-9) << c.name;
        EXPECT_NEAR(a->max_drawdown, c.max_drawdown, 1e-9) << c.name;
        // Only sales count towards the win rate, so the holding that is never sold shows 0 despite
        // its 40 percent gain.
        EXPECT_NEAR(a->win_rate, c.win_rate, 1e-9) << c.name;
        EXPECT_EQ(profit_loss_text(a->gains, a->losses), c.profit_loss) << c.name;
        EXPECT_EQ(a->skipped_trades, c.skipped) << c.name;
        // The same in every row, whatever was traded: from the first close of 10 to the last of
        // 13.
        EXPECT_NEAR(a->buy_and_hold, 30, 1e-9) << c.name;
    }
}

TEST(RunAnalysis, JudgesEachTradeAgainstTheWindow) {
    // Buys half the cash's worth at 10 and sells at 12. The low of 8 and the high of 14 both come
    // after these trades, so the range is that of the whole run, not of the days up to the trade.
    const auto a = analyse_run(run_with({buy(20240102, 500), sell(20240104, 500)}), five_days());
    ASSERT_TRUE(a.ok());
    ASSERT_EQ(a->trades.size(), 2u);
    // The window runs from 8 (lowest low) to 14 (highest high).
    EXPECT_NEAR(a->trades[0].range_position, 2.0 / 6 * 100, 1e-9);
    EXPECT_NEAR(a->trades[0].exposure, 50, 1e-9);
    // Held while the lows went down to 9: one yuan below the entry on 500 shares.
    EXPECT_NEAR(a->trades[0].risk, 500.0 / 10000 * 100, 1e-9);
    EXPECT_EQ(a->trades[1].holding_days, 2);
    // Measured on the entry price, (12 - 10) / 10. The account as a whole gained only 10 percent,
    // as half of it stayed in cash.
    EXPECT_NEAR(*a->trades[1].outcome, 20, 1e-9);
}

TEST(RunAnalysis, FindsDrawdownEpisodesDeepestFirst) {
    // Holding 1000 shares, the account goes 10000, 11000, 12000, 9000, 13000. The fall from 12000
    // to 9000 is the 25 percent, and the last day passes the old peak, which closes the episode.
    const auto a = analyse_run(run_with({buy(20240102, 1000)}), five_days());
    ASSERT_TRUE(a.ok());
    ASSERT_EQ(a->episodes.size(), 1u);
    EXPECT_EQ(a->episodes[0].peak_date, 20240104);
    EXPECT_EQ(a->episodes[0].trough_date, 20240105);
    EXPECT_EQ(a->episodes[0].recovery_date, 20240108);
    EXPECT_NEAR(a->episodes[0].depth, 25, 1e-9);

    // 800 shares bought at 12 and sold at 9 lose 2400 of 10000, the 24 percent. With nothing held
    // afterwards the account stays at 7600, and a recovery date of 0 marks the episode as still
    // open.
    const auto unrecovered = analyse_run(run_with({buy(20240104, 800), sell(20240105, 800)}), five_days());
    ASSERT_TRUE(unrecovered.ok());
    ASSERT_EQ(unrecovered->episodes.size(), 1u);
    EXPECT_EQ(unrecovered->episodes[0].recovery_date, 0);
    EXPECT_NEAR(unrecovered->episodes[0].depth, 24, 1e-9);
}

TEST(RunAnalysis, JudgesGoalsOnTheServicesFigures) {
    // The drawdown goal is an upper limit and the others are lower limits. The run returns 30
    // percent, just short of 30.01, and meets 25 and 100 exactly, so both limits include their own
    // value.
    const std::vector<Goal> goals = {{"最大回撤", "maxDrawdown", 25},
                                     {"绝对收益", "totalReturnRate", 30.01},
                                     {"盈亏比", "profitLossRatio", 3},
                                     {"交易胜率", "winRate", 100}};
    const auto a = analyse_run(run_with({buy(20240102, 1000), sell(20240108, 1000)}, goals),
                               five_days());
    ASSERT_TRUE(a.ok());
    ASSERT_EQ(a->goals.size(), 4u);
    EXPECT_TRUE(a->goals[0].achieved);  // 25.00 <= 25
    EXPECT_FALSE(a->goals[1].achieved);
    EXPECT_TRUE(a->goals[2].achieved);  // all won
    EXPECT_EQ(a->goals[2].actual, "全胜");
    EXPECT_TRUE(a->goals[3].achieved);
}

TEST(RunAnalysis, AWindowWithoutBarsCannotBeAnalysed) {
    auto run = run_with({});
    // A day after the last bar, so the window is valid in itself but holds no data.
    run.start_date = run.end_date = 20250101;
    EXPECT_FALSE(analyse_run(run, five_days()).ok());
}

TEST(RunInput, ReadsTheStoredRecordAndToleratesOddFields) {
    // Numbers may come as text or as numbers. The stray 7 among the targets is dropped, and so are
    // the trade with an unreadable date and the one that is neither a buy nor a sale, which leaves
    // two of four. The sale stands first in the text but is the later trade, so the reader has to
    // sort.
    const auto run = read_run(R"({"session_id":"1704412800-aaaaa","stockCode":"000001.SZ",
        "stockName":"平安银行","startDate":"20240102","endDate":"20240108","totalInvestment":"10000",
        "selectedTargets":[{"title":"绝对收益","name":"totalReturnRate","value":"5"},7],
        "transactions":[{"date":"20240104","price":"12","shares":"100","action":"卖出","ratio":1},
                        {"date":"20240102","price":10,"shares":100,"action":"买入","ratio":"0.5"},
                        {"date":"bad","shares":100,"action":"买入"},{"date":"20240103","action":"持有"}]})");
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->investment, 10000);
    ASSERT_EQ(run->goals.size(), 1u);
    EXPECT_EQ(run->goals[0].value, 5);
    ASSERT_EQ(run->trades.size(), 2u);
    EXPECT_TRUE(run->trades[0].buy);  // oldest first
    EXPECT_EQ(run->trades[0].ratio, 0.5);
    EXPECT_FALSE(run->trades[1].buy);

    // Unlike odd entries in a list, these make the record unusable: text that is not JSON, no
    // dates, no investment, and a start after the end.
    const char* unusable[] = {"not json", R"({"stockCode":"000001.SZ"})",
                              R"({"stockCode":"000001.SZ","startDate":"20240102","endDate":"20240108"})",
                              R"({"stockCode":"000001.SZ","startDate":"20240108","endDate":"20240102","totalInvestment":1})"};
    for (const char* text : unusable) EXPECT_FALSE(read_run(text).ok()) << text;
}

// Builds a finished analysis by hand, so the period figures are tested without a replay. A losing
// run's drawdown equals its loss: -7 gives 7, while a gain gives 0.
RunAnalysis run_returning(double total_return, double buy_and_hold = 0) {
    RunAnalysis a;
    a.total_return = total_return;
    a.buy_and_hold = buy_and_hold;
    a.max_drawdown = std::max(0.0, -total_return);
    a.dates = {20240102, 20240103};
    return a;
}

TEST(PeriodAnalysis, SumsUpTheRunsInOrder) {
    // The returns add up to 1, and 1 / 5 is the average of 0.2. Only 10 and 3 are wins, hence 40
    // percent: the run of 0 prolongs a streak but is not counted as won. The gains sum to 13 and
    // the losses to 12.
    const auto p = analyse_period({run_returning(10, 5), run_returning(-5), run_returning(-7),
                                   run_returning(0), run_returning(3, 4)});
    EXPECT_EQ(p.runs, 5);
    EXPECT_NEAR(p.total_return, 1, 1e-9);
    EXPECT_NEAR(p.average_return, 0.2, 1e-9);
    EXPECT_NEAR(p.win_rate, 40, 1e-9);
    EXPECT_EQ(p.best, 10);
    EXPECT_EQ(p.worst, -7);
    EXPECT_EQ(p.max_drawdown, 7);
    EXPECT_EQ(p.max_win_streak, 2);  // 0 and 3: a return of 0 keeps a winning streak
    EXPECT_EQ(p.max_loss_streak, 2);
    EXPECT_NEAR(p.profit_sum / p.loss_sum, 13.0 / 12, 1e-9);
    EXPECT_NEAR(p.beat_buy_and_hold, 20, 1e-9);  // only 10 against 5
    std::vector<int> counts;
    for (const auto& b : p.return_distribution) counts.push_back(b.count);
    // Empty buckets are listed too, and the counts add up to the 5 runs.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 0, 1}));
    EXPECT_GT(p.volatility, 0);
    EXPECT_LT(p.sharpe, 0);  // below the 3% a year the ratios are measured against
}

TEST(PeriodAnalysis, EdgeCasesGiveZerosNotNonsense) {
    const auto empty = analyse_period({});
    EXPECT_EQ(empty.runs, 0);
    EXPECT_EQ(empty.sharpe, 0);
    // The six buckets are there even without runs, so a reader of the report can rely on their
    // number.
    EXPECT_EQ(empty.return_distribution.size(), 6u);

    // Two equal returns have no spread, no loss and no drawdown, so each of the three ratios would
    // divide by zero.
    const auto flat = analyse_period({run_returning(2), run_returning(2)});
    EXPECT_EQ(flat.volatility, 0);
    EXPECT_EQ(flat.sharpe, 0);  // no spread: no ratio
    EXPECT_EQ(flat.sortino, 0);  // no losing run
    EXPECT_EQ(flat.calmar, 0);   // no drawdown
}

TEST(Suggestions, AlwaysThreeAndTheMostPressingFirst) {
    // Loses 24 percent while holding from the first day would have gained 30. Both facts call for
    // advice: the drawdown has to come first and the lag last.
    const auto deep = analyse_run(run_with({buy(20240104, 800), sell(20240105, 800)}), five_days());
    ASSERT_TRUE(deep.ok());
    const auto advice = run_suggestions(*deep);
    ASSERT_EQ(advice.size(), 3u);
    EXPECT_NE(advice[0].find("最大回撤达到 24.0%"), std::string::npos) << advice[0];
    EXPECT_NE(advice[2].find("落后于同期买入持有"), std::string::npos) << advice[2];

    const auto idle = analyse_run(run_with({}), five_days());
    const auto idle_advice = run_suggestions(*idle);
    ASSERT_EQ(idle_advice.size(), 3u);
    EXPECT_NE(idle_advice[0].find("本次训练没有交易"), std::string::npos);

    // Three suggestions are due even for a period without any runs.
    EXPECT_EQ(period_suggestions(analyse_period({})).size(), 3u);
}

}  // namespace
}  // namespace reports
