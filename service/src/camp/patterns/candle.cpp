/*
 * Checks and measures daily bars for the pattern rules. The window check comes first in a rule,
 * because the measures divide by prices or assume enough history.
 */
#include "camp/patterns/candle.h"

#include <algorithm>

namespace camp {

bool is_sound(const Candle& c) {
    return c.low > 0 && c.high >= c.low && c.open >= c.low && c.open <= c.high &&
           c.close >= c.low && c.close <= c.high;
}

bool is_measurable(const Candle& c) { return is_sound(c) && c.high > c.low; }

double body_change(const Candle& c) { return body(c) / c.open; }

std::optional<double> trend_before(Candles bars, std::size_t first) {
    constexpr std::size_t kTrendBars = 5;
    // Five changes need six closes: for first = 20 this compares bar 19 with bar 14.
    if (first < kTrendBars + 1 || first > bars.size()) return std::nullopt;
    const double from = bars[first - kTrendBars - 1].close;
    if (from <= 0) return std::nullopt;
    return (bars[first - 1].close - from) / from;
}

std::optional<double> mean_close_before(Candles bars, std::size_t first, std::size_t n) {
    if (n == 0 || first < n || first > bars.size()) return std::nullopt;
    double sum = 0;
    for (std::size_t i = first - n; i < first; ++i) sum += bars[i].close;
    return sum / double(n);
}

double margin(double value, double threshold, double full) {
    if (full == threshold) return value >= threshold ? 1.0 : 0.0;
    // Both differences turn negative when `full` lies below `threshold`: value 0.05, threshold 0.1
    // and full 0 give 0.5.
    return std::clamp((value - threshold) / (full - threshold), 0.0, 1.0);
}

bool window_ok(Candles bars, std::size_t first, std::size_t length) {
    // Tested before the loop, whose unsigned subtraction would otherwise wrap around.
    if (first < kHistoryBars || first + length > bars.size()) return false;
    for (std::size_t i = first - kHistoryBars; i < first; ++i)
        if (!is_sound(bars[i])) return false;
    for (std::size_t i = first; i < first + length; ++i)
        if (!is_measurable(bars[i])) return false;
    return true;
}

}  // namespace camp
