#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <vector>

#include "camp/patterns/candle.h"

// The camp's own account replayed by the service: the trades the user reports are taken for their
// bar and size only; prices, lots and every figure come from the service's bars. One price per
// bar (the close), no fees, lots of 100 for buys, one trade a bar.
namespace camp {

struct CampOrder {
    std::size_t bar = 0;  // index into the segment's bars
    bool buy = true;
    double ratio = 1;     // 1, 0.75, 0.5 or 0.25 of what could be bought / is held
};

struct CampTradeOutcome {
    double return_rate = 0;  // percent, 2 decimals
    double max_drawdown = 0;
    double win_rate = 0;
    double profit_loss_ratio = 0;  // 999: wins and no loss
    double avg_position_ratio = 0;
    int sell_count = 0;
    int win_count = 0;
    double score = 0;  // out of 10
    nlohmann::json transactions = nlohmann::json::array();  // newest first, as the client lists them
};

// Reads the client's transaction records (any order): `klineIndex`, `action` ("买入", "卖出",
// "自动卖出"), `ratio`. Records it cannot read are left out.
std::vector<CampOrder> read_orders(const nlohmann::json& transactions);

// Replays the orders from bar `start` (the last bar shown before trading) to the last bar. An
// order the account rules refuse (before `start`, a buy on the last bar, a second trade on a bar,
// a buy below one lot, a sell with nothing held, an unknown ratio) is skipped; a holding left at
// the end is sold at the last close. Score: return × 2, at most 10, 0.01 at least for a gain.
CampTradeOutcome replay_trades(Candles bars, const std::vector<int>& dates, std::size_t start,
                               std::vector<CampOrder> orders, double capital);

}  // namespace camp
