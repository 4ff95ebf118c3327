#pragma once

#include <optional>
#include <string>

#include "realtime/trading_rules.h"
#include "store/store.h"

// The stock and the bars of one battle: 60 trading days after the start bar, with about half a
// year of history before it, exactly the series the clients load through "stock.php".
namespace realtime {

constexpr int kBattleDays = 60;
constexpr int kHistoryDays = 180;

struct BattleWindow {
    std::string stock_code;
    std::string stock_name;
    int new_start_date = 0;  // YYYYMMDD; the first date the clients load
    int start_date = 0;      // the start bar; the battle's bars follow it
    int end_date = 0;
    BarCloses market;     // closes from new_start_date to end_date
    std::vector<int> dates;  // of those closes
    int start_index = 0;  // of the start bar in market.closes
    int end_index = 0;    // of the last battle bar
};

// Cuts a window out of one stock's bars, the start bar given by its index in `bars`; nothing
// when the bars do not hold the history and the `days` (a battle's 60, a race's own number).
std::optional<BattleWindow> window_at(const store::StockSummary& stock,
                                      const std::vector<store::DailyBar>& bars, int start,
                                      int days = kBattleDays);

// A random stock and start with a whole window; nothing when the market holds none.
std::optional<BattleWindow> choose_window(store::MarketStore& market, int days = kBattleDays);

// A random start in the given stock; nothing when its bars hold no whole window.
std::optional<BattleWindow> choose_window_in(store::MarketStore& market,
                                             const store::StockSummary& stock, int days);

// A race's window: the host's stock when one was chosen, else a random one.
std::optional<BattleWindow> choose_race_window(store::MarketStore& market,
                                               const store::RaceRoom& room);

}  // namespace realtime
