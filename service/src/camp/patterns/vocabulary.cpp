/*
 * Looks up patterns, scales their clarity for display and rules out bars that another pattern of
 * equal length also fits.
 */
#include <cmath>

#include "camp/patterns/patterns.h"

namespace camp {

const PatternInfo* find_pattern(std::string_view key) {
    for (const auto& pattern : kPatterns)
        if (pattern.key == key) return &pattern;
    return nullptr;
}

// Clarity 0.5 gives 19.5, rounded to 20, hence 80.
int confidence_of(double clarity) { return 60 + int(std::lround(39 * clarity)); }

bool is_unambiguous(const PatternInfo& pattern, Candles bars, std::size_t first) {
    for (const auto& other : kPatterns) {
        if (other.key == pattern.key || other.length != pattern.length) continue;
        if (pattern.key == "rising_sun" && other.key == "long_yang") continue;
        if (other.rule(bars, first)) return false;
    }
    return true;
}

}  // namespace camp
