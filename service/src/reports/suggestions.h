#pragma once

#include <string>
#include <vector>

#include "reports/period_analysis.h"
#include "reports/run_analysis.h"

// Three concrete suggestions, each drawn from a figure of the run or the period; the most
// pressing come first.
namespace reports {

std::vector<std::string> run_suggestions(const RunAnalysis& run);
std::vector<std::string> period_suggestions(const PeriodAnalysis& period);

}  // namespace reports
