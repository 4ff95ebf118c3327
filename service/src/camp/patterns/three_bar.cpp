// The three-bar patterns: a big candle, a small star beyond its body, a big candle back.
#include "camp/patterns/patterns.h"

namespace camp {

namespace {

constexpr double kBigBody = 0.02;       // the outer candles move at least 2 %
constexpr double kStarShare = 0.3;      // the star's body is at most 30 % of the first body

// Morning star (after a fall): big yin, star with its body at or below the yin's close, big
// yang closing above the middle of the yin's body. The evening star mirrors it after a rise.
Clarity star(Candles bars, std::size_t first, bool morning) {
    if (!window_ok(bars, first, 3)) return std::nullopt;
    const Candle& a = bars[first];
    const Candle& s = bars[first + 1];
    const Candle& c = bars[first + 2];
    const double trend = *trend_before(bars, first);
    if (morning) {
        if (trend >= 0 || !is_yin(a) || !is_yang(c)) return std::nullopt;
        if (body_top(s) > a.close || c.close <= body_mid(a)) return std::nullopt;
    } else {
        if (trend <= 0 || !is_yang(a) || !is_yin(c)) return std::nullopt;
        if (body_bottom(s) < a.close || c.close >= body_mid(a)) return std::nullopt;
    }
    if (body_change(a) < kBigBody || body_change(c) < kBigBody) return std::nullopt;
    if (body(s) > kStarShare * body(a)) return std::nullopt;
    const double reach = morning ? c.close - body_mid(a) : body_mid(a) - c.close;
    return (margin(body(s) / body(a), kStarShare, 0) + margin(reach / body(a), 0, 0.5) +
            margin(body_change(a), kBigBody, 2.5 * kBigBody)) /
           3;
}

}  // namespace

Clarity morning_star(Candles bars, std::size_t first) { return star(bars, first, true); }

Clarity evening_star(Candles bars, std::size_t first) { return star(bars, first, false); }

}  // namespace camp
