#pragma once

#include <nlohmann/json.hpp>
#include <vector>

// The five figures a camp is measured by (return, win rate, drawdown, profit-loss ratio,
// position), before the camp and during it, and their comparison.
namespace camp {

struct FiveFigures {
    double avg_return = 0;
    double avg_win_rate = 0;
    double avg_max_drawdown = 0;
    double avg_profit_loss_ratio = 0;
    double avg_position_ratio = 50;  // no position known: half
    int count = 0;                    // runs (or segments) measured
};

// Record-book result records as the client's analyzer reads them: means of `totalReturnRate`,
// `winRate`, `maxDrawdown`; profit-loss ratios above 0 capped at 10 ("全胜" is 10); the
// position of every transaction `ratio` × 100.
FiveFigures figures_of_records(const std::vector<nlohmann::json>& records);

// The trading segments of scored camp days (the service's own replay of them).
FiveFigures figures_of_camp_trading(const std::vector<nlohmann::json>& scored_days);

// `data.comparison` of "get_camp_comparison": each figure {before, after, improvement} and a
// summary text.
nlohmann::json comparison_json(const FiveFigures& before, const FiveFigures& after);

// `indicatorComparison` of the final report: indicators and the improved/declined/unchanged counts.
nlohmann::json indicator_comparison(const FiveFigures& before, const FiveFigures& after);

}  // namespace camp
