#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "realtime/trading_rules.h"

// A player's race as the service judges it: the trades the client reported with "finish",
// booked again at the service's own closes under the race's order rules.
namespace race {

struct ReportedTrade {
    realtime::Side side = realtime::Side::buy;
    int bar = 0;  // index into the window's closes
    long shares = 0;
};

struct Replay {
    double rate = 0;  // percent, two decimals
    int refused = 0;  // trades the rules did not allow (a forged or broken report)
};

// The race's bars as the service holds them: closes and their dates, and the playable range.
struct RaceBars {
    const realtime::BarCloses& market;
    const std::vector<int>& dates;
    int first_bar = 0;  // the start bar: trading may begin there
    int last_bar = 0;
};

// The trades of a "finish" frame ([{action, date, shares}]); entries that do not name a bar of
// the race or a sensible size are dropped (and counted as refused by the replay's caller).
std::vector<ReportedTrade> read_trades(const nlohmann::json& list, const RaceBars& bars,
                                       int* dropped = nullptr);

// The bar a date text or number names within the race, if any.
std::optional<int> bar_of_date(const nlohmann::json& value, const RaceBars& bars);

// Books the trades in order (a refused one changes nothing) and values the account at
// `valued_bar` (clamped to the race, and never before the last booked trade).
Replay replay(const RaceBars& bars, double funds, const std::vector<ReportedTrade>& trades,
              int valued_bar);

}  // namespace race
