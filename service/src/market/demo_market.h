#pragma once

#include "core/result.h"
#include "store/store.h"

namespace market {

struct DemoOptions {
    int stock_count = 300;
    int first_listing = 20060104;  // the earliest day any demo stock trades
    int today = 0;                 // bars end on the last trading day before it
};

// Fills an empty market with the demo market, or brings a demo market up to the last trading
// day before today. A market of imported data is left alone.
void prepare_demo_market(store::MarketStore& market, const DemoOptions& options);

}  // namespace market
