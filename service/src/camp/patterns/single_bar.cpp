// The one-bar patterns.
#include <algorithm>

#include "camp/patterns/patterns.h"

namespace camp {

namespace {

constexpr double kLongBody = 0.03;        // a long candle moves at least 3 % from open to close
constexpr double kLongBodyShare = 0.7;    // ... with its body at least 70 % of the day's range
constexpr double kDojiBodyShare = 0.1;    // a doji's body is under 10 % of its range
constexpr double kDojiRange = 0.015;      // ... and the day did swing: range at least 1.5 % of close
constexpr double kSmallBodyShare = 1.0 / 3;  // a hammer's body is at most a third of the range
constexpr double kLongShadow = 2.0;       // ... its lower shadow at least twice the body
constexpr double kNoShadowShare = 0.1;    // ... and its upper shadow at most 10 % of the range
constexpr double kTrend = 0.03;           // a trend: the five bars before moved at least 3 %

double mean(std::initializer_list<double> values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / double(values.size());
}

// A long candle of the given colour: a big body and short shadows.
Clarity long_candle(Candles bars, std::size_t first, bool rising) {
    if (!window_ok(bars, first, 1)) return std::nullopt;
    const Candle& c = bars[first];
    if (rising ? !is_yang(c) : !is_yin(c)) return std::nullopt;
    const double share = body(c) / range(c);
    if (body_change(c) < kLongBody || share < kLongBodyShare) return std::nullopt;
    return mean({margin(body_change(c), kLongBody, 2 * kLongBody), margin(share, kLongBodyShare, 1)});
}

// The hammer's shape: small body at the top, long lower shadow, hardly an upper one.
Clarity hammer_shape(const Candle& c) {
    const double share = body(c) / range(c);
    if (share < kDojiBodyShare || share > kSmallBodyShare) return std::nullopt;
    if (lower_shadow(c) < kLongShadow * body(c)) return std::nullopt;
    if (upper_shadow(c) > kNoShadowShare * range(c)) return std::nullopt;
    return mean({margin(lower_shadow(c) / body(c), kLongShadow, 2 * kLongShadow),
                 margin(upper_shadow(c) / range(c), kNoShadowShare, 0)});
}

// A hammer shape after a fall (hammer) or after a rise (hanging man).
Clarity hammer_after(Candles bars, std::size_t first, bool after_fall) {
    if (!window_ok(bars, first, 1)) return std::nullopt;
    const auto trend = trend_before(bars, first);
    const double move = after_fall ? -*trend : *trend;
    if (move < kTrend) return std::nullopt;
    const auto shape = hammer_shape(bars[first]);
    if (!shape) return std::nullopt;
    return mean({*shape, margin(move, kTrend, 3 * kTrend)});
}

}  // namespace

Clarity long_yang(Candles bars, std::size_t first) { return long_candle(bars, first, true); }

Clarity long_yin(Candles bars, std::size_t first) { return long_candle(bars, first, false); }

Clarity doji(Candles bars, std::size_t first) {
    if (!window_ok(bars, first, 1)) return std::nullopt;
    const Candle& c = bars[first];
    const double share = body(c) / range(c);
    const double swing = range(c) / c.close;
    if (share >= kDojiBodyShare || swing < kDojiRange) return std::nullopt;
    return mean({margin(share, kDojiBodyShare, 0), margin(swing, kDojiRange, 2 * kDojiRange)});
}

Clarity hammer(Candles bars, std::size_t first) { return hammer_after(bars, first, true); }

Clarity hanging_man(Candles bars, std::size_t first) { return hammer_after(bars, first, false); }

// A long yang that opens below the 5-, 10- and 20-bar averages of the closes before it and closes
// above all three.
Clarity rising_sun(Candles bars, std::size_t first) {
    if (!window_ok(bars, first, 1)) return std::nullopt;
    const Candle& c = bars[first];
    if (!is_yang(c) || body_change(c) < kLongBody) return std::nullopt;
    const double ma5 = *mean_close_before(bars, first, 5);
    const double ma10 = *mean_close_before(bars, first, 10);
    const double ma20 = *mean_close_before(bars, first, 20);
    const double lowest = std::min({ma5, ma10, ma20});
    const double highest = std::max({ma5, ma10, ma20});
    if (c.open >= lowest || c.close <= highest) return std::nullopt;
    return mean({margin(body_change(c), kLongBody, 2 * kLongBody),
                 margin((c.close - highest) / c.close, 0, kLongBody)});
}

}  // namespace camp
