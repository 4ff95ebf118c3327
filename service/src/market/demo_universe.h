#pragma once

#include <string>
#include <vector>

namespace market {

struct DemoStPeriod {
    int first_date;
    int last_date;
    bool starred;  // "*ST" rather than "ST"
};

// One stock of the generated demo market and the parameters its prices are drawn with.
struct DemoStock {
    std::string ts_code;
    std::string name;  // without any ST prefix
    std::string theme;
    int listed = 0;  // first trading day
    double start_price = 10;
    double volatility = 0.02;  // long-run daily spread of the stock's own moves
    double beta = 1;           // how strongly it follows the market
    double base_volume = 1e5;  // lots on an ordinary day
    std::vector<DemoStPeriod> st_periods;
};

// The named stocks the client shows by default, then invented ones up to count, in code order.
// Nobody lists before first_listing; a stock set to list earlier lists then.
std::vector<DemoStock> demo_universe(int count, int first_listing);

}  // namespace market
