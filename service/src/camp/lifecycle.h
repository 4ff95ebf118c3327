#pragma once

#include <string>
#include <vector>

// Where a camp stands on a given China-calendar day: seven calendar days from the day it opened.
namespace camp {

inline constexpr int kCampDays = 7;
inline constexpr double kDayMaxScore = 110;

// A day the camp issued exercises for.
struct DaySummary {
    int day = 0;
    bool submitted = false;
    double score = 0;  // out of 110
};

struct Lifecycle {
    std::string status;        // "active", "completed", "expired"
    int day_progress = 1;      // today's camp day, 1..7
    int remaining_days = 6;    // days after today
    std::string today_status;  // "pending", "in_progress", "completed"
    int completed_days = 0;
    double overall_score = 0;  // mean of the seven days' percentages, missing days 0
    std::string level;         // level band of the overall score
};

int camp_end_date(int start_date);
// The earliest start date of a camp still running on `today`.
int live_since(int today);
Lifecycle lifecycle_of(int start_date, int today, const std::vector<DaySummary>& days);
double overall_score(const std::vector<DaySummary>& days);

// The level bands on the 0–100 score: platinum ≥ 80, gold 60–79, silver 40–59, bronze below.
std::string level_of(double score);
std::string level_text(const std::string& level);  // "白金", "金牌", "银牌", "铜牌"

}  // namespace camp
