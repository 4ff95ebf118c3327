/*
 * Makes the builders that turn stored records into a single-run or a period report. A builder does
 * nothing until it is called; then it reads the user's book, replays the matching records over the
 * market's bars and passes the analyses on to be written. It has three outcomes: a report, an
 * empty Built meaning the records may still arrive, or a failure. The time at the front of an id
 * decides between the last two when records are missing.
 */
#include "reports/report_sources.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/text.h"
#include "reports/period_analysis.h"
#include "reports/report_content.h"

namespace reports {

namespace {

bool recent(const std::string& session_id, std::int64_t now) {
    // With a grace of 120 seconds, an id made at 1000 is recent up to and including 1120.
    return session_time(session_id) >= now - kRecordGraceSeconds;
}

core::Result<RunAnalysis> replay(store::Store& store, const std::string& record) {
    auto run = read_run(record);
    if (!run) return core::Failure{run.error()};
    const auto bars =
        store.market->bars(core::ascii_upper(run->stock_code), run->start_date, run->end_date);
    // The run is moved only here, after its code and dates have served to look up the bars.
    return analyse_run(std::move(*run), bars);
}

}  // namespace

std::int64_t session_time(const std::string& session_id) {
    std::int64_t seconds = 0;
    const auto dash = session_id.find('-');
    const auto end = session_id.data() + (dash == std::string::npos ? 0 : dash);
    // Without a dash the range is empty and parsing fails. The digits must reach right up to the
    // dash, so "17a-x" gives 0, as does a number too large for 64 bits.
    const auto [stop, error] = std::from_chars(session_id.data(), end, seconds);
    return error == std::errc() && stop == end ? seconds : 0;
}

Builder run_report_builder(store::Store& store, std::int64_t user, std::string session_id,
                           std::function<std::int64_t()> now) {
    // The store is held by reference and must outlive the builder; the other values are owned by
    // it. The book is read anew on each call, so a retry sees records that have arrived since.
    return [&store, user, session_id = std::move(session_id), now]() -> core::Result<Built> {
        for (const auto& row : store.records->read_book(user)) {
            if (row.session_id != session_id) continue;
            auto analysis = replay(store, row.record);
            if (!analysis) return core::Failure{"无法生成报告：" + analysis.error()};
            return Built{run_report(*analysis)};
        }
        if (recent(session_id, now())) return Built{};
        return core::Failure{"未找到该训练记录，无法生成报告"};
    };
}

Builder period_report_builder(store::Store& store, std::int64_t user, std::string report_id,
                              std::vector<std::string> session_ids,
                              std::function<std::int64_t()> now) {
    return [&store, user, report_id = std::move(report_id), ids = std::move(session_ids),
            now]() -> core::Result<Built> {
        std::unordered_map<std::string, std::string> records;
        // emplace keeps the first row of a repeated session id, the same one the single-run
        // builder would pick.
        for (auto& row : store.records->read_book(user))
            if (!row.session_id.empty()) records.emplace(row.session_id, std::move(row.record));
        // A copy, because the builder may be called again and its captured list is const. Sorting
        // brings duplicates together for unique, so a run named twice counts once.
        std::vector<std::string> wanted = ids;
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        // Oldest first, so that streaks follow the order the runs were made in.
        std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) {
            // Equal times keep the id order from the first sort; ids without a time count as 0 and
            // come first.
            return session_time(a) < session_time(b);
        });
        std::vector<RunAnalysis> runs;
        int unreadable = 0, missing = 0;
        for (const auto& id : wanted) {
            const auto found = records.find(id);
            if (found == records.end()) {
                ++missing;
                continue;
            }
            auto analysis = replay(store, found->second);
            if (analysis) runs.push_back(std::move(*analysis));
            else ++unreadable;
        }
        // One usable run is enough for a report: with three ids, one missing and one unreadable,
        // it covers one run and is told that 2 were left out. Waiting is considered only when no
        // run could be used.
        if (runs.empty()) {
            if (missing > 0 && recent(report_id, now())) return Built{};
            return core::Failure{"所选记录在服务中均未找到或无法分析，无法生成报告"};
        }
        return Built{period_report(analyse_period(runs), runs, unreadable + missing)};
    };
}

}  // namespace reports
