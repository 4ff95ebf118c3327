#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

// One stored result record read into what the report needs. Only the run's identity, the
// starting capital, the goals and the trades are taken: every figure is recomputed from the bars.
namespace reports {

struct Goal {
    std::string title;
    std::string name;  // totalReturnRate, maxDrawdown, winRate or profitLossRatio
    double value = 0;
};

struct Trade {
    int date = 0;
    bool buy = true;
    long long shares = 0;
    double ratio = 0;  // the share of what could be bought or was held
};

struct RunInput {
    std::string session_id;
    std::string stock_code;
    std::string stock_name;
    int start_date = 0;
    int end_date = 0;
    double investment = 0;
    std::vector<Goal> goals;
    std::vector<Trade> trades;  // oldest first
};

// Missing or odd optional fields are tolerated (no goals, no trades); a record without a stock,
// a window or a starting capital cannot be analysed.
core::Result<RunInput> read_run(std::string_view record_json);

}  // namespace reports
