/*
 * Replays one run over its daily bars and derives the figures the report shows. analyse_run picks
 * the bars of the window, then walks them in order with a running cash and share balance, judging
 * each trade it can carry out and noting the net value at each close. Returns, drawdowns and the
 * win rate are computed from those series afterwards. Goals come last, because judge_goal reads
 * the finished figures. Bars must arrive in date order, and the investment must be above zero
 * because it is a divisor.
 */
#include "reports/run_analysis.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace reports {

namespace {

// Slack for rounding in sums of doubles, so that amounts meant to be equal compare as equal.
constexpr double kEpsilon = 1e-9;
constexpr std::size_t kEpisodesKept = 5;
constexpr double kSmallestEpisode = 0.5;  // percent; shallower dips are noise

double yuan(std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }

std::string fixed(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

// Follows the running peak and opens an episode on the first day below it. From a start of 100,
// net values 100, 90, 95, 102 give one episode: peak on day 1, trough of 10 percent on day 2,
// recovery on day 4. Dates and equity must run in step.
std::vector<DrawdownEpisode> episodes_of(const std::vector<int>& dates,
                                         const std::vector<double>& equity, double start) {
    std::vector<DrawdownEpisode> episodes;
    double peak = start;
    int peak_date = dates.empty() ? 0 : dates.front();
    std::optional<DrawdownEpisode> open;
    for (std::size_t i = 0; i < equity.size(); ++i) {
        if (equity[i] >= peak - kEpsilon) {
            if (open) {
                open->recovery_date = dates[i];
                episodes.push_back(*open);
                open.reset();
            }
            peak = std::max(peak, equity[i]);
            // Moves on even when the peak is only equalled, so an episode is dated from the last
            // day at the peak.
            peak_date = dates[i];
            continue;
        }
        const double depth = (peak - equity[i]) / peak * 100.0;
        if (!open) open = DrawdownEpisode{peak_date, dates[i], 0, depth};
        if (depth > open->depth) {
            open->depth = depth;
            open->trough_date = dates[i];
        }
    }
    // Still below the peak at the end: the episode is kept with its recovery date at 0.
    if (open) episodes.push_back(*open);
    std::erase_if(episodes, [](const DrawdownEpisode& e) { return e.depth < kSmallestEpisode; });
    // Sorting comes before the cut, so the deepest episodes survive it; among equal depths the
    // earlier one stays first.
    std::stable_sort(episodes.begin(), episodes.end(),
                     [](const auto& a, const auto& b) { return a.depth > b.depth; });
    if (episodes.size() > kEpisodesKept) episodes.resize(kEpisodesKept);
    return episodes;
}

GoalVerdict judge_goal(const Goal& goal, const RunAnalysis& figures) {
    const double plr = profit_loss_value(figures.gains, figures.losses);
    // With no losses the ratio's value is 0, which would miss a positive target, so a run with
    // gains and no losses is recognised by its text and passes whatever the target.
    const bool all_won = profit_loss_text(figures.gains, figures.losses) == "全胜";
    if (goal.name == "profitLossRatio") {
        return {goal, all_won ? "全胜" : fixed(plr, 2), all_won || plr >= goal.value};
    }
    double actual = 0;
    if (goal.name == "totalReturnRate") actual = figures.total_return;
    if (goal.name == "winRate") actual = figures.win_rate;
    if (goal.name == "maxDrawdown") actual = figures.max_drawdown;
    // Goals are judged on the figures as shown, two places.
    const double shown = std::stod(fixed(actual, 2));
    // The drawdown goal is a ceiling; the others are floors.
    const bool achieved = goal.name == "maxDrawdown" ? shown <= goal.value : shown >= goal.value;
    return {goal, fixed(actual, 1), achieved};
}

}  // namespace

double profit_loss_value(double gains, double losses) {
    return losses > kEpsilon ? gains / losses : 0;
}

std::string profit_loss_text(double gains, double losses) {
    if (losses > kEpsilon) return fixed(gains / losses, 2);
    return gains > kEpsilon ? "全胜" : "0";
}

core::Result<RunAnalysis> analyse_run(RunInput run, const std::vector<store::DailyBar>& bars) {
    RunAnalysis a;
    std::vector<store::DailyBar> window;
    // Bars without a positive close are dropped, since closes serve as divisors below.
    for (const auto& bar : bars)
        if (bar.date >= run.start_date && bar.date <= run.end_date && bar.close > 0)
            window.push_back(bar);
    if (window.empty()) return core::Failure{"训练区间内没有行情数据"};

    a.window_low = yuan(window.front().low);
    a.window_high = yuan(window.front().high);
    for (const auto& bar : window) {
        a.window_low = std::min(a.window_low, yuan(bar.low));
        a.window_high = std::max(a.window_high, yuan(bar.high));
    }
    const double range = a.window_high - a.window_low;

    // A multimap keeps equal keys in insertion order, so trades of one day are replayed in the
    // order the run lists them.
    std::multimap<int, Trade> by_date;
    for (const auto& trade : run.trades) by_date.emplace(trade.date, trade);
    // These trades lie outside the bars the loop below visits, so they are counted here.
    for (const auto& trade : run.trades)
        if (trade.date < window.front().date || trade.date > window.back().date) ++a.skipped_trades;

    double cash = run.investment;
    long long shares = 0;
    double last_buy_price = 0;
    std::size_t holding_since = 0;
    struct OpenBuy {
        // An index rather than a pointer, because a.trades may reallocate as it grows.
        std::size_t trade_index;
        std::size_t bar_index;
        double price;
        long long shares;
        double equity;  // net value right after the buy
    };
    int wins = 0;
    std::vector<OpenBuy> open_buys;
    // Fills in the risk of the buys still open, from each entry's bar through until_bar. For 1000
    // shares bought at 10 with a net value of 100000, a lowest low of 9.2 gives 0.8 * 1000 /
    // 100000, or 0.8 percent. Starting from the entry price keeps the result from going below
    // zero.
    auto settle_open_buys = [&](std::size_t until_bar) {
        for (const auto& buy : open_buys) {
            double lowest = buy.price;
            for (std::size_t j = buy.bar_index; j <= until_bar && j < window.size(); ++j)
                lowest = std::min(lowest, yuan(window[j].low));
            a.trades[buy.trade_index].risk =
                (buy.price - lowest) * static_cast<double>(buy.shares) / buy.equity * 100.0;
        }
        open_buys.clear();
    };

    for (std::size_t i = 0; i < window.size(); ++i) {
        const double close = yuan(window[i].close);
        const auto [first, last] = by_date.equal_range(window[i].date);
        for (auto it = first; it != last; ++it) {
            const Trade& trade = it->second;
            JudgedTrade judged;
            judged.trade = trade;
            judged.price = close;
            // In a window from 8 to 12, a close of 11 gives 75. A window with no range would
            // divide by zero, so it counts as the middle.
            judged.range_position = range > 0 ? (close - a.window_low) / range * 100 : 50;
            if (trade.buy) {
                const double cost = close * static_cast<double>(trade.shares);
                // A buy the cash cannot cover is skipped whole and leaves the balances untouched;
                // the slack lets a buy spend the last of the cash.
                if (cost > cash + kEpsilon) {
                    ++a.skipped_trades;
                    continue;
                }
                // Only a buy from an empty position starts the holding; adding to it does not
                // restart the count of days.
                if (shares == 0) holding_since = i;
                cash -= cost;
                shares += trade.shares;
                last_buy_price = close;
                const double equity = cash + close * static_cast<double>(shares);
                judged.exposure = close * static_cast<double>(shares) / equity * 100.0;
                // a.trades.size() is the place this trade takes when it is pushed below, so
                // nothing may be pushed in between.
                open_buys.push_back({a.trades.size(), i, close, trade.shares, equity});
            } else {
                if (trade.shares > shares) {
                    ++a.skipped_trades;
                    continue;
                }
                cash += close * static_cast<double>(trade.shares);
                shares -= trade.shares;
                judged.holding_days = static_cast<int>(i - holding_since);
                ++a.sales;
                // Measured against the latest buy, not an average cost: after buys at 10 and 12,
                // selling 100 at 11 gives -100, which adds 100 to losses.
                const double result = (close - last_buy_price) * static_cast<double>(trade.shares);
                judged.outcome = last_buy_price > 0 ? (close / last_buy_price - 1) * 100 : 0;
                // A sale at the buy price counts as a loss, as the results engine scores it.
                if (close > last_buy_price + kEpsilon) {
                    a.gains += result;
                    ++wins;
                } else {
                    a.losses -= result;
                }
                // A partial sale leaves the buys open; their risk is settled once no shares
                // remain.
                if (shares == 0) settle_open_buys(i);
            }
            a.trades.push_back(judged);
        }
        // One entry per bar, with or without trades, so the three series share their indexes.
        a.dates.push_back(window[i].date);
        a.closes.push_back(close);
        a.equity.push_back(cash + close * static_cast<double>(shares));
    }
    // Buys still held at the end are measured up to the last bar.
    settle_open_buys(window.size() - 1);

    a.win_rate = a.sales ? 100.0 * wins / a.sales : 0;
    a.final_equity = a.equity.back();
    a.total_return = (a.final_equity / run.investment - 1) * 100;
    a.buy_and_hold = (a.closes.back() / a.closes.front() - 1) * 100;
    // Starting from the investment makes a loss in the first days count: 100000 invested and a
    // first close worth 95000 is already a 5 percent drawdown.
    double peak = run.investment;
    for (double e : a.equity) {
        peak = std::max(peak, e);
        a.max_drawdown = std::max(a.max_drawdown, (peak - e) / peak * 100);
    }
    a.episodes = episodes_of(a.dates, a.equity, run.investment);
    // Moved only now, after the last use of run; the goals are then read from a.run.
    a.run = std::move(run);
    for (const auto& goal : a.run.goals) a.goals.push_back(judge_goal(goal, a));
    return a;
}

}  // namespace reports
