#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "camp/figures.h"

// The camp's evaluation reports, computed from the service's own scoring of each day.
namespace camp {

struct ScoredDay {
    int day = 0;
    std::string mode;
    nlohmann::json scored;  // from score_day
};

struct ReportHeader {
    std::string session_id;
    std::string nickname;
};

// A weak pattern is one answered right under 60 % of the time; a strong one at least 80 %.
inline constexpr double kWeakBelow = 60;
inline constexpr double kStrongFrom = 80;

nlohmann::json daily_report(const ScoredDay& day, const nlohmann::json& plan,
                            const ReportHeader& header);

nlohmann::json final_report(const std::vector<ScoredDay>& days, const FiveFigures& before,
                            const FiveFigures& after, const ReportHeader& header);

}  // namespace camp
