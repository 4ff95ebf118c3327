#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "camp/day_plan.h"
#include "core/result.h"
#include "store/store.h"

// Cuts a day's exercises from the bars the service holds (the demo market, or what was imported).
namespace camp {

// The segments for the asks, in their order, each from a stock picked at random (by `seed`) that
// shows the pattern. An ask whose pattern no stock shows takes another pattern of the same kind;
// a market without any usable bars fails.
core::Result<nlohmann::json> cut_segments(store::MarketStore& market, const DayAsks& day,
                                          std::uint64_t seed);

}  // namespace camp
