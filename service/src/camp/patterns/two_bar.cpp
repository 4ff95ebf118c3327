// The two-bar patterns.
#include "camp/patterns/patterns.h"

namespace camp {

namespace {

constexpr double kRealBody = 0.005;  // the first candle has a real body: at least 0.5 % of its open
constexpr double kBigBody = 0.02;    // a "big" candle of a two-bar pattern moves at least 2 %

double mean2(double a, double b) { return (a + b) / 2; }

// The second body covers the first (open beyond the first close, close beyond the first open),
// is larger, and turns a move the other way: a fall for the bullish form, a rise for the bearish.
Clarity engulfing(Candles bars, std::size_t first, bool bullish) {
    if (!window_ok(bars, first, 2)) return std::nullopt;
    const Candle& a = bars[first];
    const Candle& b = bars[first + 1];
    const double trend = *trend_before(bars, first);
    if (bullish) {
        if (!is_yin(a) || !is_yang(b) || trend >= 0) return std::nullopt;
        if (b.open > a.close || b.close < a.open) return std::nullopt;
    } else {
        if (!is_yang(a) || !is_yin(b) || trend <= 0) return std::nullopt;
        if (b.open < a.close || b.close > a.open) return std::nullopt;
    }
    if (body_change(a) < kRealBody || body(b) <= body(a)) return std::nullopt;
    return mean2(margin(body(b) / body(a), 1, 3), margin(bullish ? -trend : trend, 0, 0.08));
}

}  // namespace

Clarity bullish_engulfing(Candles bars, std::size_t first) { return engulfing(bars, first, true); }

Clarity bearish_engulfing(Candles bars, std::size_t first) { return engulfing(bars, first, false); }

// A big yang, then a yin that opens above the yang's high and closes below the middle of the
// yang's body, yet above its open (lower would be a bearish engulfing).
Clarity dark_cloud(Candles bars, std::size_t first) {
    if (!window_ok(bars, first, 2)) return std::nullopt;
    const Candle& a = bars[first];
    const Candle& b = bars[first + 1];
    if (!is_yang(a) || body_change(a) < kBigBody || !is_yin(b)) return std::nullopt;
    if (b.open <= a.high || b.close >= body_mid(a) || b.close <= a.open) return std::nullopt;
    return mean2(margin((body_mid(a) - b.close) / body(a), 0, 0.4),
                 margin((b.open - a.high) / a.high, 0, 0.02));
}

}  // namespace camp
