#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "camp/patterns/candle.h"

// The eleven candlestick patterns of the camp. Each rule takes the bars and the index of the
// pattern's first bar and says whether the pattern is there, and how clearly. Every rule needs the
// 20 bars before the pattern (trend, averages) and measurable pattern bars.
namespace camp {

Clarity long_yang(Candles bars, std::size_t first);
Clarity long_yin(Candles bars, std::size_t first);
Clarity doji(Candles bars, std::size_t first);
Clarity hammer(Candles bars, std::size_t first);
Clarity hanging_man(Candles bars, std::size_t first);
Clarity rising_sun(Candles bars, std::size_t first);
Clarity bullish_engulfing(Candles bars, std::size_t first);
Clarity bearish_engulfing(Candles bars, std::size_t first);
Clarity dark_cloud(Candles bars, std::size_t first);
Clarity morning_star(Candles bars, std::size_t first);
Clarity evening_star(Candles bars, std::size_t first);

using PatternRule = Clarity (*)(Candles bars, std::size_t first);

struct PatternInfo {
    std::string_view key;   // "morning_star"
    std::string_view name;  // "早晨之星"
    std::size_t length;     // bars marked on the chart
    PatternRule rule;
};

// In the display order of the camp's vocabulary.
inline constexpr std::array<PatternInfo, 11> kPatterns = {{
    {"morning_star", "早晨之星", 3, morning_star},
    {"evening_star", "黄昏之星", 3, evening_star},
    {"bullish_engulfing", "阳包阴", 2, bullish_engulfing},
    {"bearish_engulfing", "阴包阳", 2, bearish_engulfing},
    {"rising_sun", "出水芙蓉", 1, rising_sun},
    {"dark_cloud", "乌云盖顶", 2, dark_cloud},
    {"hammer", "锤头线", 1, hammer},
    {"hanging_man", "吊颈线", 1, hanging_man},
    {"doji", "十字星", 1, doji},
    {"long_yang", "大阳线", 1, long_yang},
    {"long_yin", "大阴线", 1, long_yin},
}};

const PatternInfo* find_pattern(std::string_view key);

// The confidence shown with an exercise: 60 % for a rule just met, up to 99 % for a textbook one.
int confidence_of(double clarity);

// Whether the pattern at `first` is the only reading of those bars: no other pattern of the same
// length (the chart marks the same bars) holds there, except one it refines (a rising sun is
// also a long yang, and is asked as the rising sun).
bool is_unambiguous(const PatternInfo& pattern, Candles bars, std::size_t first);

}  // namespace camp
