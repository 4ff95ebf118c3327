#pragma once

#include <vector>

#include "market/demo_universe.h"
#include "store/records.h"

namespace market {

// The market's common move for every trading day from a fixed start, so that a day's market
// mood does not depend on how many days are generated.
struct MarketMoves {
    std::vector<int> days;
    std::vector<double> returns;
};
MarketMoves demo_market_moves(int last_date);

struct DemoSeries {
    std::vector<store::DailyBar> bars;
    std::vector<store::NamePeriod> names;
};

// All bars of the stock from its listing to last_date. The same stock always gets the same
// bars for the same days, so a later, longer run only adds bars at the end.
DemoSeries demo_series(const DemoStock& stock, const MarketMoves& market, int last_date);

std::string demo_name_on(const DemoStock& stock, int date);

}  // namespace market
