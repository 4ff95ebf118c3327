/*
 * Derives a camp's state afresh from its start date, today's date and the day summaries, without
 * keeping anything between calls. Dates give the progress, submitted days give completion and
 * score, and the score gives the level.
 */
#include "camp/lifecycle.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"

namespace camp {

// The start day is itself day 1, so the last day lies six days later.
int camp_end_date(int start_date) { return core::add_days(start_date, kCampDays - 1); }

int live_since(int today) { return core::add_days(today, -(kCampDays - 1)); }

double overall_score(const std::vector<DaySummary>& days) {
    double sum = 0;
    for (const auto& d : days)
        if (d.submitted && d.day >= 1 && d.day <= kCampDays) sum += d.score / kDayMaxScore * 100;
    // Divides by seven even early on: one perfect day gives 100 / 7, shown as 14.3.
    return std::round(sum / kCampDays * 10) / 10;
}

Lifecycle lifecycle_of(int start_date, int today, const std::vector<DaySummary>& days) {
    Lifecycle state;
    const int elapsed = core::days_since_epoch(today) - core::days_since_epoch(start_date);
    // Nine days elapsed still reads day 7, and a start date in the future reads day 1.
    state.day_progress = std::clamp(elapsed + 1, 1, kCampDays);
    state.remaining_days = kCampDays - state.day_progress;
    bool today_done = false;
    bool today_issued = false;
    for (const auto& d : days) {
        if (d.day == state.day_progress) today_issued = true;
        if (!d.submitted) continue;
        ++state.completed_days;
        if (d.day == state.day_progress) today_done = true;
    }
    state.today_status = today_done ? "completed" : today_issued ? "in_progress" : "pending";
    // Completion comes first, so a fully submitted camp does not turn expired later.
    if (state.completed_days >= kCampDays)
        state.status = "completed";
    else if (elapsed >= kCampDays)
        state.status = "expired";
    else
        state.status = "active";
    state.overall_score = overall_score(days);
    state.level = level_of(state.overall_score);
    return state;
}

std::string level_of(double score) {
    if (score >= 80) return "platinum";
    if (score >= 60) return "gold";
    if (score >= 40) return "silver";
    return "bronze";
}

std::string level_text(const std::string& level) {
    if (level == "platinum") return "白金";
    if (level == "gold") return "金牌";
    if (level == "silver") return "银牌";
    return "铜牌";
}

}  // namespace camp
