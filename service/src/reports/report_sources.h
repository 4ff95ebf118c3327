#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_desk.h"
#include "store/store.h"

// Builders that read a user's stored records and the market's bars and write the report.
namespace reports {

// A record uploaded a little after its run ended may still be on its way: for a session id made
// less than this long ago, a missing record means "not yet" rather than "unknown".
constexpr std::int64_t kRecordGraceSeconds = 120;

// One run (a training run or a battle's own side).
Builder run_report_builder(store::Store& store, std::int64_t user, std::string session_id,
                           std::function<std::int64_t()> now);
// A period of runs, named by their session ids; the report's own id only dates the request.
Builder period_report_builder(store::Store& store, std::int64_t user, std::string report_id,
                              std::vector<std::string> session_ids,
                              std::function<std::int64_t()> now);

// Whole seconds at the front of a session id ("1704412800-k3j9x"); 0 when it has none.
std::int64_t session_time(const std::string& session_id);

}  // namespace reports
