/*
 * Condenses a list of replayed runs into one PeriodAnalysis. One pass over the runs gathers sums,
 * extremes, streaks and lists of values; averages, ratios and distributions are then worked out
 * from those. Returns are kept twice, in percent for display and as fractions for the deviations,
 * so the unit matters when a formula changes.
 */
#include "reports/period_analysis.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

constexpr double kRiskFree = 0.03;  // yearly, as a fraction
constexpr double kTradingDaysPerYear = 252;

struct Edge {
    double upper;  // exclusive upper bound of the bucket
    const char* label;
};

// A bound belongs to the next bucket: -10 counts under -10%~-5%, and 0 under 0~5%. The infinite
// last bound takes what remains, so the entries must stay in ascending order.
constexpr Edge kReturnEdges[] = {{-10, "低于-10%"}, {-5, "-10%~-5%"}, {0, "-5%~0"},
                                 {5, "0~5%"},       {10, "5%~10%"},   {INFINITY, "10%以上"}};
constexpr Edge kHoldingEdges[] = {{3, "1-2天"}, {6, "3-5天"}, {11, "6-10天"}, {INFINITY, "10天以上"}};

template <std::size_t N>
std::vector<Bucket> buckets_of(const Edge (&edges)[N], const std::vector<double>& values) {
    std::vector<Bucket> buckets;
    for (const auto& edge : edges) buckets.push_back({edge.label, 0});
    for (double v : values) {
        for (std::size_t i = 0; i < N; ++i) {
            // The first bound above the value wins, and the break keeps a value from being counted
            // in the later buckets too.
            if (v < edges[i].upper) {
                ++buckets[i].count;
                break;
            }
        }
    }
    return buckets;
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// Population deviation, as the records page computes it.
double deviation(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const double m = mean(values);
    double sum = 0;
    for (double v : values) sum += (v - m) * (v - m);
    return std::sqrt(sum / static_cast<double>(values.size()));
}

}  // namespace

PeriodAnalysis analyse_period(const std::vector<RunAnalysis>& runs) {
    PeriodAnalysis p;
    // Filled even without runs, so that the labels are there with counts of 0.
    p.return_distribution = buckets_of(kReturnEdges, {});
    p.holding_distribution = buckets_of(kHoldingEdges, {});
    // Has to come before front() and the divisions by n below.
    if (runs.empty()) return p;

    std::vector<double> returns, fractions, downside, holding, ratios;
    double days = 0, trades = 0;
    int wins = 0, beats = 0, win_streak = 0, loss_streak = 0;
    p.first_date = runs.front().run.start_date;
    // Seeded from a real run: starting at 0, best would stay 0 when each run lost.
    p.best = p.worst = runs.front().total_return;
    for (const auto& run : runs) {
        const double r = run.total_return;
        returns.push_back(r);
        fractions.push_back(r / 100);
        p.first_date = std::min(p.first_date, run.run.start_date);
        p.last_date = std::max(p.last_date, run.run.end_date);
        p.best = std::max(p.best, r);
        p.worst = std::min(p.worst, r);
        p.max_drawdown = std::max(p.max_drawdown, run.max_drawdown);
        // Counting at least one day per run keeps days / n above zero for the volatility.
        days += static_cast<double>(std::max<std::size_t>(1, run.dates.size()));
        trades += static_cast<double>(run.trades.size());
        if (r > 0) {
            ++wins;
            p.profit_sum += r;
        } else {
            // A return of 0 lands here too, adding nothing to the sum. Losses are subtracted, so
            // loss_sum is never negative.
            p.loss_sum -= r;
            downside.push_back(r / 100);
        }
        if (r > run.buy_and_hold) ++beats;
        // Here 0 extends a winning streak though it is no win above: 2, 0, -1, 3 gives a longest
        // streak of 2 and two wins.
        win_streak = r >= 0 ? win_streak + 1 : 0;
        loss_streak = r < 0 ? loss_streak + 1 : 0;
        p.max_win_streak = std::max(p.max_win_streak, win_streak);
        p.max_loss_streak = std::max(p.max_loss_streak, loss_streak);
        for (const auto& trade : run.trades) {
            ratios.push_back(trade.trade.ratio * 100);
            if (!trade.trade.buy) holding.push_back(trade.holding_days);
        }
    }
    const double n = static_cast<double>(runs.size());
    p.runs = static_cast<int>(runs.size());
    p.total_return = mean(returns) * n;
    p.average_return = mean(returns);
    p.win_rate = wins / n * 100;
    p.beat_buy_and_hold = beats / n * 100;
    p.average_trades = trades / n;
    p.average_ratio = mean(ratios);
    p.max_ratio = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    p.average_holding_days = mean(holding);

    const double avg = p.average_return / 100;
    // Scales the deviation between runs to a year by the average run length: at 63 days the factor
    // is sqrt(252 / 63) = 2, so 0.05 becomes 10 percent.
    p.volatility = deviation(fractions) * std::sqrt(kTradingDaysPerYear / (days / n)) * 100;
    // Each ratio keeps its default of 0 when its divisor is 0.
    if (p.volatility > 0) p.sharpe = (avg - kRiskFree) / (p.volatility / 100);
    if (p.max_drawdown > 0) p.calmar = avg / (p.max_drawdown / 100);
    const double downside_deviation = deviation(downside);
    if (downside_deviation > 0) p.sortino = (avg - kRiskFree) / downside_deviation;

    p.return_distribution = buckets_of(kReturnEdges, returns);
    p.holding_distribution = buckets_of(kHoldingEdges, holding);
    return p;
}

}  // namespace reports
