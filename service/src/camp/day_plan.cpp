/*
 * Turns a camp day into a list of kSegmentsPerDay asks. plan_for_day picks the plan, a saved one
 * or the built-in one; day_asks reads its mode and counts, draws patterns with the caller's
 * generator, then shuffles, trims and tops up the list. Saved plans are loose JSON, so missing
 * fields and unknown pattern keys fall back to defaults along the way.
 */
#include "camp/day_plan.h"

#include <algorithm>

#include "camp/patterns/patterns.h"

namespace camp {

namespace {

using nlohmann::json;

// The counts add up to eleven, 5 x 2 + 1, so a day built from them needs no trimming or topping
// up; keep that sum when changing one.
json reversal_distribution() {
    return {{"morning_star", 2}, {"evening_star", 2},      {"hammer", 2},
            {"hanging_man", 2},  {"bullish_engulfing", 2}, {"bearish_engulfing", 1}};
}
json breakout_distribution() {
    return {{"rising_sun", 2}, {"dark_cloud", 2}, {"long_yang", 3}, {"long_yin", 2}, {"doji", 2}};
}
// The parts name no patterns, so day_asks draws from all known ones. The built-in mixes add up to
// eleven: 4 + 3 + 4 and 2 + 2 + 7.
json mix(int recognition, int prediction, int trading) {
    return {{"recognition", {{"count", recognition}}},
            {"prediction", {{"count", prediction}}},
            {"trading", {{"count", trading}}}};
}

json builtin_plan(int day) {
    switch (day) {
        case 2: return {{"day", 2}, {"mode", "recognition"}, {"patternDistribution", breakout_distribution()}};
        case 3: return {{"day", 3}, {"mode", "prediction"}};
        case 4: return {{"day", 4}, {"mode", "trading"}, {"patternDistribution", reversal_distribution()}};
        case 5: return {{"day", 5}, {"mode", "trading"}, {"patternDistribution", breakout_distribution()}};
        case 6: return {{"day", 6}, {"mode", "comprehensive"}, {"mixConfig", mix(4, 3, 4)}};
        case 7: return {{"day", 7}, {"mode", "comprehensive"}, {"mixConfig", mix(2, 2, 7)}};
        // Day 1, and also any day outside 2 to 7.
        default: return {{"day", 1}, {"mode", "recognition"}, {"patternDistribution", reversal_distribution()}};
    }
}

// Clamps a count to 0..kSegmentsPerDay and drops the fraction: 3.7 gives 3, -2 gives 0, 500 gives
// 11, and a missing or non-numeric value gives 0. The limits are compared as doubles, before the
// cast, since converting a value too large for an int is undefined.
int count_of(const json& value) {
    if (!value.is_number()) return 0;
    const double n = value.get<double>();
    return n <= 0 ? 0 : n >= kSegmentsPerDay ? kSegmentsPerDay : int(n);
}

// The known pattern keys of a list, else all eleven.
std::vector<std::string> known_keys(const json& list) {
    // The result is never empty, which pick and the spread in day_asks rely on. A key listed twice
    // stays twice and is drawn twice as often.
    std::vector<std::string> keys;
    if (list.is_array())
        for (const auto& key : list)
            if (key.is_string() && find_pattern(key.get<std::string>()))
                keys.push_back(key.get<std::string>());
    if (keys.empty())
        for (const auto& pattern : kPatterns) keys.emplace_back(pattern.key);
    return keys;
}

const std::string& pick(const std::vector<std::string>& keys, std::mt19937_64& rng) {
    return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
}

}  // namespace

std::string_view kind_name(SegmentKind kind) {
    switch (kind) {
        case SegmentKind::prediction: return "prediction";
        case SegmentKind::trading: return "trading";
        default: return "recognition";
    }
}

bool is_camp_mode(std::string_view mode) {
    return mode == "recognition" || mode == "prediction" || mode == "trading" ||
           mode == "comprehensive";
}

json plan_for_day(const json& saved_plans, int day) {
    // The first saved plan with this day number and a known mode wins; the others are passed over
    // without an error.
    if (saved_plans.is_array())
        for (const auto& plan : saved_plans)
            if (plan.is_object() && plan.value("day", json()).is_number_integer() &&
                plan["day"].get<int>() == day && is_camp_mode(plan.value("mode", "")))
                return plan;
    return builtin_plan(day);
}

DayAsks day_asks(const json& plan, std::mt19937_64& rng) {
    DayAsks day;
    day.mode = plan.value("mode", "");
    if (!is_camp_mode(day.mode)) day.mode = "recognition";
    // Serves the even spread and the fillers; the parts of a comprehensive plan have lists of
    // their own.
    const auto patterns = known_keys(plan.value("patterns", json()));

    if (day.mode == "comprehensive") {
        const json config = plan.value("mixConfig", json::object());
        const std::pair<const char*, SegmentKind> kinds[] = {
            {"recognition", SegmentKind::recognition},
            {"prediction", SegmentKind::prediction},
            {"trading", SegmentKind::trading}};
        for (const auto& [name, kind] : kinds) {
            const json part = config.is_object() ? config.value(name, json::object()) : json::object();
            if (!part.is_object()) continue;
            const auto keys = known_keys(part.value("patterns", json()));
            for (int i = count_of(part.value("count", json())); i > 0; --i)
                day.asks.push_back({kind, pick(keys, rng)});
        }
    } else {
        const SegmentKind kind = day.mode == "trading"      ? SegmentKind::trading
                                 : day.mode == "prediction" ? SegmentKind::prediction
                                                            : SegmentKind::recognition;
        const json distribution = plan.value("patternDistribution", json());
        if (kind != SegmentKind::prediction && distribution.is_object()) {
            for (const auto& pattern : kPatterns) {
                const std::string key(pattern.key);
                for (int i = count_of(distribution.value(key, json())); i > 0; --i)
                    day.asks.push_back({kind, key});
            }
        }
        // Prediction days (and plans without counts) spread the plan's patterns evenly.
        if (day.asks.empty()) {
            auto spread = patterns;
            std::shuffle(spread.begin(), spread.end(), rng);
            // Three patterns give 4, 4 and 3 asks; the shuffle above decides which one gets fewer.
            for (std::size_t n = 0; n < std::size_t(kSegmentsPerDay); ++n)
                day.asks.push_back({kind, spread[n % spread.size()]});
        }
    }
    // Shuffled before the cut, so the asks dropped from too long a list are random ones and not
    // those of the last pattern.
    std::shuffle(day.asks.begin(), day.asks.end(), rng);
    if (day.asks.size() > std::size_t(kSegmentsPerDay)) day.asks.resize(kSegmentsPerDay);
    // A comprehensive day is topped up with recognition asks: counts of 4, 3 and 2 leave two to
    // add.
    const SegmentKind filler = day.mode == "trading"      ? SegmentKind::trading
                               : day.mode == "prediction" ? SegmentKind::prediction
                                                          : SegmentKind::recognition;
    while (day.asks.size() < std::size_t(kSegmentsPerDay)) day.asks.push_back({filler, pick(patterns, rng)});
    return day;
}

}  // namespace camp
