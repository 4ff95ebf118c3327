#pragma once

#include <cstddef>
#include <optional>
#include <span>

// One daily bar as the pattern rules see it (prices in yuan), and the measures the rules are
// written in: body, shadows and range as fractions, the trend before a bar, moving averages.
namespace camp {

struct Candle {
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

using Candles = std::span<const Candle>;

// How clearly a rule held, 0 (just met) to 1 (textbook); nothing when the rule failed.
using Clarity = std::optional<double>;

// Every rule looks at most this many bars before the pattern (the 20-bar average).
inline constexpr std::size_t kHistoryBars = 20;

inline bool is_yang(const Candle& c) { return c.close > c.open; }
inline bool is_yin(const Candle& c) { return c.close < c.open; }
inline double body(const Candle& c) { return c.close > c.open ? c.close - c.open : c.open - c.close; }
inline double body_top(const Candle& c) { return c.close > c.open ? c.close : c.open; }
inline double body_bottom(const Candle& c) { return c.close > c.open ? c.open : c.close; }
inline double range(const Candle& c) { return c.high - c.low; }
inline double upper_shadow(const Candle& c) { return c.high - body_top(c); }
inline double lower_shadow(const Candle& c) { return body_bottom(c) - c.low; }
inline double body_mid(const Candle& c) { return (c.open + c.close) / 2; }

// A bar that can stand before a pattern: positive prices, open and close inside the range.
bool is_sound(const Candle& c);
// A bar a rule can measure: sound, with some range (a one-price limit bar has no shape).
bool is_measurable(const Candle& c);
// The body as a fraction of the open ("a 3 % candle").
double body_change(const Candle& c);

// The close-to-close change over the five bars before `first` (fraction); nothing without them.
std::optional<double> trend_before(Candles bars, std::size_t first);
// The mean close of the n bars before `first`; nothing without them.
std::optional<double> mean_close_before(Candles bars, std::size_t first, std::size_t n);

// How far `value` got past `threshold` towards `full`, clamped to 0..1 (works both ways).
double margin(double value, double threshold, double full);

// Whether bars first .. first + length - 1 exist, with the history before them, and can be measured.
bool window_ok(Candles bars, std::size_t first, std::size_t length);

}  // namespace camp
