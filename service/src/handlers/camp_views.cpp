/*
 * Turns stored camp rows, whose baseline, plans and scored reports are JSON text, into the camp
 * engine's types and then into reply objects. Stored text goes through parse_or, so an empty or
 * broken column becomes a fallback instead of an exception. Day rows shrink to summaries for the
 * lifecycle, which status_json works out itself and history_entry receives from its caller.
 * camp_figures is the one function that reads the store; the others work on the records passed in.
 */
#include "handlers/camp_views.h"

#include <algorithm>
#include <cmath>

#include "camp/day_plan.h"
#include "core/dates.h"

namespace handlers::camp_views {

namespace {

using nlohmann::json;

constexpr std::size_t kRunsBefore = 30;  // as many as the client's own analysis reads

}  // namespace

// Parsing runs with exceptions off, so malformed text comes back discarded and the fallback takes
// its place. Valid JSON of another kind passes through unchanged: "[]" with an object fallback
// yields an array, so callers that look up keys test is_object() first.
json parse_or(const std::string& text, json fallback) {
    if (text.empty()) return fallback;
    auto value = json::parse(text, nullptr, false);
    return value.is_discarded() ? fallback : value;
}

bool plans_are_valid(const json& plans) {
    if (!plans.is_array() || plans.size() != std::size_t(camp::kCampDays)) return false;
    for (const auto& plan : plans) {
        // The object test must come first, as value() throws on anything else. The null default
        // makes a missing day fail the integer test; 3.0 fails it too, being a float.
        if (!plan.is_object() || !plan.value("day", json()).is_number_integer()) return false;
        const int day = plan["day"].get<int>();
        if (day < 1 || day > camp::kCampDays || !camp::is_camp_mode(plan.value("mode", ""))) return false;
    }
    return true;
}

camp::Lifecycle lifecycle_of(const store::CampRecord& camp, const std::vector<store::CampDay>& days,
                             int today) {
    std::vector<camp::DaySummary> summaries;
    // A day counts as scored once its report text is non-empty, whatever the score number says.
    for (const auto& d : days) summaries.push_back({d.day, !d.scored.empty(), d.score});
    return camp::lifecycle_of(camp.start_date, today, summaries);
}

std::string user_level(const store::CampRecord& camp) {
    const json baseline = parse_or(camp.baseline, json::object());
    if (!baseline.is_object()) return "beginner";
    // The top-level userLevel wins; the one inside userAnalysis is read only when the first is
    // missing or not a string.
    if (baseline.value("userLevel", json()).is_string()) return baseline["userLevel"];
    const json nested = baseline.value("userAnalysis", json::object());
    if (nested.is_object() && nested.value("userLevel", json()).is_string()) return nested["userLevel"];
    return "beginner";
}

// Before an analysis is saved, initialAnalysis is {} and trainingPlans is [], so both keys are
// present with the usual container type.
json status_json(const store::CampRecord& camp, const std::vector<store::CampDay>& days, int today) {
    const auto state = lifecycle_of(camp, days, today);
    return {{"sessionId", camp.session_id},
            {"status", state.status},
            {"startDate", core::format_dashed(camp.start_date)},
            {"endDate", core::format_dashed(camp::camp_end_date(camp.start_date))},
            {"remainingDays", state.remaining_days},
            {"initialAnalysis", parse_or(camp.baseline, json::object())},
            {"trainingPlans", parse_or(camp.plans, json::array())},
            {"dayProgress", state.day_progress},
            {"todayStatus", state.today_status},
            {"completedDays", state.completed_days},
            {"completionLevel", state.level},
            {"overallScore", state.overall_score}};
}

std::optional<store::CampDay> find_day(const std::vector<store::CampDay>& days, int day) {
    for (const auto& d : days)
        if (d.day == day) return d;
    return std::nullopt;
}

// Keeps the order of the rows and drops the days without a report, by the same non-empty test as
// lifecycle_of.
std::vector<camp::ScoredDay> scored_days(const std::vector<store::CampDay>& days) {
    std::vector<camp::ScoredDay> scored;
    for (const auto& d : days)
        if (!d.scored.empty()) scored.push_back({d.day, d.mode, parse_or(d.scored, json::object())});
    return scored;
}

std::pair<camp::FiveFigures, camp::FiveFigures> camp_figures(store::Store& store,
                                                             const store::CampRecord& camp) {
    const int end = camp::camp_end_date(camp.start_date);
    std::vector<json> before, during;
    for (const auto& row : store.records->read_book(camp.user_id)) {  // oldest first
        const auto date = core::parse_any_date(row.date_key);
        // A run whose date can't be read belongs to neither period and is skipped. The start day
        // and the end day both count as during the camp.
        if (!date) continue;
        if (*date < camp.start_date) before.push_back(parse_or(row.record, json::object()));
        else if (*date <= end) during.push_back(parse_or(row.record, json::object()));
    }
    // Rows arrive oldest first, so cutting from the front leaves the newest: 45 runs lose the
    // first 15. The size test is needed because end() - 30 is undefined on a shorter vector.
    if (before.size() > kRunsBefore) before.erase(before.begin(), before.end() - kRunsBefore);
    const auto earlier = camp::figures_of_records(before);
    if (!during.empty()) return {earlier, camp::figures_of_records(during)};
    // No record-book run fell inside the camp, so the scored day reports are used. If they hold no
    // trades either, the earlier figures stand on both sides and the comparison shows no change.
    const auto trading = camp::figures_of_camp_trading([&] {
        std::vector<json> days;
        for (const auto& d : scored_days(store.camps->days(camp.session_id))) days.push_back(d.scored);
        return days;
    }());
    return {earlier, trading.count > 0 ? trading : earlier};
}

json baseline_report(const store::CampRecord& camp) {
    const json baseline = parse_or(camp.baseline, json::object());
    // A missing or non-numeric field, or a baseline that is not an object, gives the fallback: 50
    // for avgPositionRatio, 0 for the others.
    auto number = [&](const char* name, double fallback) {
        return baseline.is_object() && baseline.value(name, json()).is_number() ? baseline[name].get<double>() : fallback;
    };
    return {{"baseline", baseline},
            {"todayProgress", {{"avgReturn", number("avgReturn", 0)},
                               {"avgWinRate", number("avgWinRate", 0)},
                               {"trainingCount", number("totalTrainings", 0)},
                               {"avgPositionRatio", number("avgPositionRatio", 50)}}},
            {"reportInfo", {{"trainingMode", "baseline"}, {"sessionId", camp.session_id}}}};
}

// The completion rate is a rounded percentage: 3 of 7 days is 42.86, sent as 43. The 100.0 keeps
// the division from truncating.
json history_entry(const store::CampRecord& camp, const camp::Lifecycle& state, int index) {
    const int end = camp::camp_end_date(camp.start_date);
    return {{"index", index},
            {"campName", "第" + std::to_string(index) + "期特训营"},
            {"sessionId", camp.session_id},
            {"period", core::format_dashed(camp.start_date) + " 至 " + core::format_dashed(end)},
            {"level", state.level},
            {"levelText", camp::level_text(state.level)},
            {"startDate", core::format_dashed(camp.start_date)},
            {"completionRate", int(std::lround(100.0 * state.completed_days / camp::kCampDays))},
            {"overallScore", state.overall_score},
            {"status", state.status}};
}

}  // namespace handlers::camp_views
