#pragma once

#include "reports/document.h"
#include "reports/period_analysis.h"
#include "reports/run_analysis.h"

// What a report says, from the figures: headings, tables, charts and suggestions.
namespace reports {

extern const char* const kRunReportTitle;
extern const char* const kPeriodReportTitle;

Document run_report(const RunAnalysis& run);
// `unreadable` counts the period's runs the service could not replay.
Document period_report(const PeriodAnalysis& period, const std::vector<RunAnalysis>& runs,
                       int unreadable);

}  // namespace reports
