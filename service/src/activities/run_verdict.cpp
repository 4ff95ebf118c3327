/*
 * Judges a run from its stored JSON record alone. The text is parsed, each entry of
 * `selectedTargets` is paired with the record's figure of the same name, and both sides go through
 * one lenient number reader before they are compared. The first goal missed settles the answer as
 * false, while text that is not a JSON object gives a Failure instead of a verdict. Nothing is
 * kept between calls.
 */
#include "activities/run_verdict.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/json_input.h"
#include "core/text.h"

namespace activities {

namespace {

using nlohmann::json;

constexpr std::string_view kAllWin = "全胜";

// Figures are numbers or decimal text; anything unreadable counts as 0, as the client reads it.
double figure(const json* value) {
    if (!value) return 0;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? number : 0;
    }
    if (!value->is_string()) return 0;
    const auto text = core::trim(value->get_ref<const std::string&>());
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number, so "12.5%" counts as 0. from_chars also accepts "inf" and
    // "nan", hence the last test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) return 0;
    return number;
}

const json* field(const json& object, std::string_view name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

bool goal_reached(const json& goal, const json& record) {
    if (!goal.is_object()) return false;
    const json* name = field(goal, "name");
    if (!name || !name->is_string()) return false;
    const std::string& which = name->get_ref<const std::string&>();
    // A goal of another name counts as missed, so it fails the run rather than being passed over.
    if (which != "totalReturnRate" && which != "maxDrawdown" && which != "winRate" &&
        which != "profitLossRatio")
        return false;
    const json* actual = field(record, which);
    // Must come before the comparison: as a figure this text would read as 0.
    if (which == "profitLossRatio" && actual && actual->is_string() && *actual == kAllWin) return true;
    const double target = figure(field(goal, "value"));
    return which == "maxDrawdown" ? figure(actual) <= target : figure(actual) >= target;
}

}  // namespace

core::Result<bool> goals_reached(std::string_view record_json) {
    auto record = core::parse_json<json>(record_json, "训练记录无法读取");
    if (!record) return core::Failure{record.error()};
    if (!record->is_object()) return core::Failure{"训练记录无法读取"};
    const json* goals = field(*record, "selectedTargets");
    if (!goals || !goals->is_array() || goals->empty()) return false;
    for (const auto& goal : *goals) {
        if (!goal_reached(goal, *record)) return false;
    }
    return true;
}

}  // namespace activities
