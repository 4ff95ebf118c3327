#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reports/run_input.h"
#include "store/records.h"

// The figures of one run, replayed by the service over the bars it holds: every trade is settled
// at the close of its day, as the trading rules say, whatever price the record carries.
namespace reports {

struct JudgedTrade {
    Trade trade;
    double price = 0;
    double range_position = 0;  // 0 at the window's lowest low, 100 at its highest high
    double exposure = 0;        // buys: percent of net value held in the stock after the trade
    double risk = 0;            // buys: worst fall below the entry while held, percent of net value
    int holding_days = 0;       // sales: bars since the holding was opened
    std::optional<double> outcome;  // sales: percent against the most recent buy's price
};

struct DrawdownEpisode {
    int peak_date = 0;
    int trough_date = 0;
    int recovery_date = 0;  // 0 while not recovered by the window's end
    double depth = 0;       // percent
};

struct GoalVerdict {
    Goal goal;
    std::string actual;  // as shown: "全胜" or the figure
    bool achieved = false;
};

struct RunAnalysis {
    RunInput run;
    std::vector<int> dates;
    std::vector<double> closes;
    std::vector<double> equity;
    double final_equity = 0;
    double total_return = 0;  // percent
    double max_drawdown = 0;  // percent
    double win_rate = 0;      // percent of winning sales
    int sales = 0;
    double gains = 0;
    double losses = 0;
    double buy_and_hold = 0;  // percent, first close to last close
    double window_low = 0;
    double window_high = 0;
    std::vector<JudgedTrade> trades;
    std::vector<DrawdownEpisode> episodes;  // deepest first
    std::vector<GoalVerdict> goals;
    int skipped_trades = 0;  // trades the bars or the account could not carry
};

// "全胜" when there are gains and no losses; 0 when neither.
std::string profit_loss_text(double gains, double losses);
double profit_loss_value(double gains, double losses);

// Fails when the window holds no bar.
core::Result<RunAnalysis> analyse_run(RunInput run, const std::vector<store::DailyBar>& bars);

}  // namespace reports
