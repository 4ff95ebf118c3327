#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camp/figures.h"
#include "camp/lifecycle.h"
#include "camp/reports.h"
#include "store/store.h"

// Stored camp records read into the camp engine's terms, and the answers built from them.
namespace handlers::camp_views {

nlohmann::json parse_or(const std::string& text, nlohmann::json fallback);

// Seven plan objects, each with a day 1..7 and a known mode.
bool plans_are_valid(const nlohmann::json& plans);

camp::Lifecycle lifecycle_of(const store::CampRecord& camp, const std::vector<store::CampDay>& days,
                             int today);
// "camp_status" data.
nlohmann::json status_json(const store::CampRecord& camp, const std::vector<store::CampDay>& days,
                           int today);
// The level of the saved analysis ("beginner" before it).
std::string user_level(const store::CampRecord& camp);

std::optional<store::CampDay> find_day(const std::vector<store::CampDay>& days, int day);
std::vector<camp::ScoredDay> scored_days(const std::vector<store::CampDay>& days);

// Before and during the camp: the user's record-book runs before its start (newest 30) and
// during its seven days (else the camp's own trading segments; else the same as before).
std::pair<camp::FiveFigures, camp::FiveFigures> camp_figures(store::Store& store,
                                                             const store::CampRecord& camp);

nlohmann::json baseline_report(const store::CampRecord& camp);
nlohmann::json history_entry(const store::CampRecord& camp, const camp::Lifecycle& state, int index);

}  // namespace handlers::camp_views
