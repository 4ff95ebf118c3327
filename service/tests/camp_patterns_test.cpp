// The eleven pattern rules on hand-made bars: each case is twenty bars of a given trend and then
// the pattern's own bars; near-misses break one part of a rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/patterns/patterns.h"

namespace {

using camp::Candle;

enum class Trend { down, flat, up };

// Twenty small bars from 10 moving evenly to 10 × (1 + change over the whole run): down means
// about −6 % over the last five bars, up about +6 %.
std::vector<Candle> history(Trend trend) {
    // Twenty steps of 0.12 make 2.4, so the down run goes from 12.4 to 10.0 and the up run from
    // 7.6 to 10.0. Every trend ends at the same price, which lets the cases use the same candles
    // after different histories. A change to the step needs a matching change to the start.
    const double step = trend == Trend::down ? -0.12 : trend == Trend::up ? 0.12 : 0.0;
    std::vector<Candle> bars;
    double close = trend == Trend::down ? 12.4 : trend == Trend::up ? 7.6 : 10.0;
    for (int i = 0; i < 20; ++i) {
        const double open = close;
        // The small wobble alternates in sign and cancels out over the twenty bars, so the final
        // close stays at 10.0 apart from floating-point error. In the flat run the closes swing
        // between 9.99 and 10.0.
        close = open + step + (i % 2 ? 0.01 : -0.01);
        // Each bar opens at the previous close and has shadows of 0.03, so even a flat history has
        // no one-price bars.
        bars.push_back({open, std::max(open, close) + 0.03, std::min(open, close) - 0.03, close});
    }
    return bars;
}

// One row of the table: a history to build, the candles that follow it, and whether the rule
// should accept them. The what text appears only in failure messages, to tell apart rows for the
// same pattern.
struct Case {
    std::string pattern;
    std::string what;
    Trend trend;
    // Exactly as many bars as the pattern is long; the test checks this before it runs the rule.
    std::vector<Candle> candles;  // open, high, low, close
    // False marks a near-miss. The matching hammer has a body of 0.2 and a lower shadow of 0.6,
    // three times as long; the one called too short has a body of 0.3 and a shadow of only 0.2.
    // Likewise a doji body of 0.03 in a range of 0.4 is 7.5 % and passes, while 0.08 is 20 % and
    // fails.
    bool matches;
};

// After a down history the last close is 10.0; after an up history 10.0; flat also 10.0.
const std::vector<Case> kCases = {
    {"long_yang", "5 % body, short shadows", Trend::flat, {{10.0, 10.55, 9.98, 10.5}}, true},
    {"long_yang", "only 2.5 %", Trend::flat, {{10.0, 10.27, 9.98, 10.25}}, false},
    {"long_yang", "long upper shadow", Trend::flat, {{10.0, 11.0, 9.98, 10.5}}, false},
    {"long_yang", "a yin", Trend::flat, {{10.5, 10.55, 9.98, 10.0}}, false},
    {"long_yin", "5 % body, short shadows", Trend::flat, {{10.5, 10.52, 9.95, 9.98}}, true},
    {"long_yin", "only 2 %", Trend::flat, {{10.2, 10.22, 9.98, 10.0}}, false},
    {"long_yin", "long lower shadow", Trend::flat, {{10.5, 10.52, 9.4, 9.98}}, false},
    {"doji", "open equals close, wide day", Trend::flat, {{10.0, 10.2, 9.8, 10.0}}, true},
    {"doji", "tiny body", Trend::flat, {{10.0, 10.2, 9.8, 10.03}}, true},
    {"doji", "body 20 % of range", Trend::flat, {{10.0, 10.2, 9.8, 10.08}}, false},
    {"doji", "a still day", Trend::flat, {{10.0, 10.05, 9.96, 10.0}}, false},
    {"hammer", "after a fall, long lower shadow", Trend::down, {{10.0, 10.21, 9.4, 10.2}}, true},
    {"hammer", "no fall before", Trend::flat, {{10.0, 10.21, 9.4, 10.2}}, false},
    {"hammer", "lower shadow too short", Trend::down, {{10.0, 10.31, 9.8, 10.3}}, false},
    {"hammer", "upper shadow", Trend::down, {{10.0, 10.4, 9.4, 10.2}}, false},
    {"hanging_man", "after a rise, long lower shadow", Trend::up, {{10.0, 10.21, 9.4, 10.2}}, true},
    {"hanging_man", "after a fall", Trend::down, {{10.0, 10.21, 9.4, 10.2}}, false},
    {"hanging_man", "body too big", Trend::up, {{9.6, 10.21, 9.4, 10.2}}, false},
    {"rising_sun", "opens below the averages, closes above", Trend::down,
     {{9.9, 10.95, 9.88, 10.9}}, true},
    {"rising_sun", "closes below the 20-bar average", Trend::down, {{9.9, 10.3, 9.88, 10.25}}, false},
    {"rising_sun", "opens above an average", Trend::up, {{10.0, 10.95, 9.98, 10.9}}, false},
    {"bullish_engulfing", "after a fall", Trend::down,
     {{10.1, 10.12, 9.88, 9.9}, {9.85, 10.25, 9.8, 10.2}}, true},
    {"bullish_engulfing", "second body inside", Trend::down,
     {{10.1, 10.12, 9.88, 9.9}, {9.95, 10.1, 9.9, 10.05}}, false},
    {"bullish_engulfing", "no fall before", Trend::up,
     {{10.1, 10.12, 9.88, 9.9}, {9.85, 10.25, 9.8, 10.2}}, false},
    {"bullish_engulfing", "first bar a doji", Trend::down,
     {{10.0, 10.12, 9.88, 9.99}, {9.85, 10.25, 9.8, 10.2}}, false},
    {"bearish_engulfing", "after a rise", Trend::up,
     {{9.9, 10.12, 9.88, 10.1}, {10.15, 10.2, 9.75, 9.8}}, true},
    {"bearish_engulfing", "close above the first open", Trend::up,
     {{9.9, 10.12, 9.88, 10.1}, {10.15, 10.2, 9.9, 9.95}}, false},
    {"bearish_engulfing", "after a fall", Trend::down,
     {{9.9, 10.12, 9.88, 10.1}, {10.15, 10.2, 9.75, 9.8}}, false},
    {"dark_cloud", "gap above the high, deep into the body", Trend::up,
     {{10.0, 10.42, 9.98, 10.4}, {10.5, 10.52, 10.1, 10.12}}, true},
    {"dark_cloud", "opens inside the yang's range", Trend::up,
     {{10.0, 10.42, 9.98, 10.4}, {10.41, 10.45, 10.1, 10.12}}, false},
    {"dark_cloud", "stays in the upper half", Trend::up,
     {{10.0, 10.42, 9.98, 10.4}, {10.5, 10.52, 10.2, 10.25}}, false},
    {"dark_cloud", "below the yang's open (an engulfing)", Trend::up,
     {{10.0, 10.42, 9.98, 10.4}, {10.5, 10.52, 9.9, 9.95}}, false},
    {"morning_star", "yin, star below, yang past the middle", Trend::down,
     {{10.3, 10.32, 9.98, 10.0}, {9.9, 9.95, 9.8, 9.92}, {9.95, 10.3, 9.93, 10.25}}, true},
    {"morning_star", "yang stops below the middle", Trend::down,
     {{10.3, 10.32, 9.98, 10.0}, {9.9, 9.95, 9.8, 9.92}, {9.9, 10.12, 9.88, 10.1}}, false},
    {"morning_star", "star body too big", Trend::down,
     {{10.3, 10.32, 9.98, 10.0}, {9.98, 9.99, 9.7, 9.75}, {9.8, 10.3, 9.78, 10.25}}, false},
    {"morning_star", "no fall before", Trend::up,
     {{10.3, 10.32, 9.98, 10.0}, {9.9, 9.95, 9.8, 9.92}, {9.95, 10.3, 9.93, 10.25}}, false},
    {"evening_star", "yang, star above, yin past the middle", Trend::up,
     {{10.0, 10.32, 9.98, 10.3}, {10.35, 10.45, 10.3, 10.38}, {10.35, 10.36, 10.02, 10.05}}, true},
    {"evening_star", "star inside the yang's body", Trend::up,
     {{10.0, 10.32, 9.98, 10.3}, {10.25, 10.3, 10.2, 10.27}, {10.25, 10.26, 10.02, 10.05}}, false},
    {"evening_star", "yin too small", Trend::up,
     {{10.0, 10.32, 9.98, 10.3}, {10.35, 10.45, 10.3, 10.38}, {10.3, 10.31, 10.1, 10.12}}, false},
};

TEST(CampPatternRules, MatchesAndNearMisses) {
    for (const auto& c : kCases) {
        const auto* pattern = camp::find_pattern(c.pattern);
        // The pointer is dereferenced on the next line, so a misspelt key has to stop the test
        // here.
        ASSERT_NE(pattern, nullptr) << c.pattern;
        ASSERT_EQ(c.candles.size(), pattern->length) << c.pattern << ": " << c.what;
        auto bars = history(c.trend);
        // Taken before the case's candles are appended, so it is 20, the index of the pattern's
        // first bar.
        const std::size_t first = bars.size();
        bars.insert(bars.end(), c.candles.begin(), c.candles.end());
        // The rule returns an optional: having a value means a match, and the value says how clear
        // it is. A clarity of 0.0 is still a match, which is why has_value() is compared and not
        // the number.
        const auto clarity = pattern->rule(bars, first);
        EXPECT_EQ(clarity.has_value(), c.matches) << c.pattern << ": " << c.what;
        if (clarity) {
            // Clarity must stay within 0 to 1, the two ends that confidence_of turns into 60 and
            // 99.
            EXPECT_GE(*clarity, 0.0) << c.pattern;
            EXPECT_LE(*clarity, 1.0) << c.pattern;
        }
    }
}

// Starts from one bar that matches at index 20, then changes one condition at a time, so each
// refusal has a single cause for the long yang rule.
TEST(CampPatternRules, NeedTwentyBarsBeforeAndWholeBars) {
    auto bars = history(Trend::flat);
    bars.push_back({10.0, 10.55, 9.98, 10.5});
    EXPECT_TRUE(camp::long_yang(bars, 20));
    EXPECT_FALSE(camp::long_yang(bars, 19 + 2));                       // past the end
    // Dropping the oldest bar moves the same candle to index 19. The candle is unchanged, so only
    // the shorter history can cause the refusal.
    EXPECT_FALSE(camp::long_yang(std::span(bars).subspan(1), 19));     // 19 bars before
    bars[20] = {10.0, 10.0, 10.0, 10.0};                                // one-price day
    // A one-price bar has neither range nor body, so there is nothing to measure a shadow or body
    // against. Patterns of two or three bars also lack their later bars here.
    for (const auto& pattern : camp::kPatterns) EXPECT_FALSE(pattern.rule(bars, 20)) << pattern.key;
    // With an open of zero, a body can't be expressed as a share of the price, so rules must
    // refuse such a bar rather than divide by it.
    bars[20] = {0, 0, 0, 0};
    for (const auto& pattern : camp::kPatterns) EXPECT_FALSE(pattern.rule(bars, 20)) << pattern.key;
}

TEST(CampPatternRules, RisingSunIsAskedAsItselfNotAsLongYang) {
    auto bars = history(Trend::down);
    bars.push_back({9.9, 10.95, 9.88, 10.9});
    // Trims the upper shadow to 0.02 above the close of 10.9, leaving a bar that is nearly all
    // body.
    bars.back().high = 10.92;
    ASSERT_TRUE(camp::rising_sun(bars, 20));
    ASSERT_TRUE(camp::long_yang(bars, 20));
    // Both rules are expected to accept this one bar, so a question about it could have two right
    // answers. is_unambiguous settles this by allowing the bar for rising_sun and refusing it for
    // long_yang.
    EXPECT_TRUE(camp::is_unambiguous(*camp::find_pattern("rising_sun"), bars, 20));
    EXPECT_FALSE(camp::is_unambiguous(*camp::find_pattern("long_yang"), bars, 20));
}

TEST(CampPatternRules, ConfidenceRunsFromSixtyToNinetyNine) {
    EXPECT_EQ(camp::confidence_of(0), 60);
    EXPECT_EQ(camp::confidence_of(1), 99);
    // Halfway between 60 and 99 is 79.5, so the expected 80 also fixes that a half is rounded up.
    EXPECT_EQ(camp::confidence_of(0.5), 80);
}

}  // namespace
