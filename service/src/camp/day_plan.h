#pragma once

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// What a camp day asks for: eleven exercises, each a kind and a pattern, as its plan says.
namespace camp {

inline constexpr int kSegmentsPerDay = 11;

enum class SegmentKind { recognition, prediction, trading };

std::string_view kind_name(SegmentKind kind);

struct SegmentAsk {
    SegmentKind kind = SegmentKind::recognition;
    std::string pattern;
};

struct DayAsks {
    std::string mode;  // "recognition", "prediction", "trading", "comprehensive"
    std::vector<SegmentAsk> asks;
};

bool is_camp_mode(std::string_view mode);

// The plan of `day` from the saved plan list, else the camp's built-in plan of that day.
nlohmann::json plan_for_day(const nlohmann::json& saved_plans, int day);

// Exactly eleven asks in a shuffled order: the plan's `patternDistribution` (recognition and
// trading days), its `patterns` (prediction days) or its `mixConfig` (comprehensive days). Unknown
// pattern keys are left out; counts that do not add up to eleven are trimmed or topped up from
// the plan's patterns.
DayAsks day_asks(const nlohmann::json& plan, std::mt19937_64& rng);

}  // namespace camp
