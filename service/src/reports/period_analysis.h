#pragma once

#include <string>
#include <vector>

#include "reports/run_analysis.h"

// Statistics of a period of runs, from the service's own replay of each run.
namespace reports {

struct Bucket {
    std::string label;
    int count = 0;
};

struct PeriodAnalysis {
    int runs = 0;
    int first_date = 0;  // earliest run start
    int last_date = 0;   // latest run end
    double total_return = 0;  // sum of the runs' returns, percent
    double average_return = 0;
    double win_rate = 0;  // percent of runs with a positive return
    double best = 0;
    double worst = 0;
    double max_drawdown = 0;  // the deepest of the runs'
    double volatility = 0;    // annualised, percent
    double sharpe = 0;
    double sortino = 0;
    double calmar = 0;
    double profit_sum = 0;
    double loss_sum = 0;
    int max_win_streak = 0;   // runs in a row with a return >= 0
    int max_loss_streak = 0;  // runs in a row with a return < 0
    double beat_buy_and_hold = 0;  // percent of runs that did better than holding the stock
    double average_trades = 0;
    double average_ratio = 0;  // mean position share per trade, percent
    double max_ratio = 0;
    double average_holding_days = 0;  // over sales
    std::vector<Bucket> return_distribution;
    std::vector<Bucket> holding_distribution;  // sales by bars held
};

// Runs in the order given (oldest first). An empty list gives all zeros.
PeriodAnalysis analyse_period(const std::vector<RunAnalysis>& runs);

}  // namespace reports
