// Report writing: time from the first "report/new_get_report.php" to `has_report` for one run and
// for a period of 200 runs, and the size of each PDF. Starts its own service on a demo market.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "login_helper.h"
#include "service_process.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPeriodRuns = 200;
const char* const kCodes[] = {"000001.SZ", "600036.SH"};  // both in every demo market

// The transactions stay empty here; `main` fills them in from the two dates.
json run_record(int i, const std::string& openid) {
    // Windows of about three months through 2022-2024, a trade every few days.
    const int month = 1 + i % 9, year = 2022 + (i / 9) % 3;
    // Eight digits and the closing zero. For i = 13 the month is 5 and the year 2023, so the
    // window is 20230503 to 20230828. The start month is at most 9, so three months more never
    // leave the year. Windows repeat after 27 runs, and the session id keeps the runs apart.
    char start[9], end[9];
    std::snprintf(start, sizeof start, "%04d%02d03", year, month);
    std::snprintf(end, sizeof end, "%04d%02d28", year, month + 3);
    return {{"session_id", std::to_string(1600000000 + i) + "-bench"},
            {"openid", openid},
            {"startDate", start},
            {"endDate", end},
            {"stockName", "基准"},
            {"stockCode", kCodes[i % 2]},
            {"totalInvestment", 100000},
            {"transactions", json::array()}};
}

// `pdf_bytes` stays 0 when no report came about.
struct Timed {
    double seconds = 0;
    std::size_t pdf_bytes = 0;
};

// Posts the same body until the service stops saying "generating": the first post asks for the
// report, later ones poll for it. The 20 ms pause is also the grain of the figure. The clock stops
// before the PDF is fetched, so that wait is not in `seconds`.
Timed time_report(unsigned short port, const service_test::SignedIn& user, json body) {
    body["openid"] = user.openid;
    const auto started = Clock::now();
    json answer;
    do {
        answer = service_test::post_json(port, "/report/new_get_report.php", body, user.token_header()).json();
        if (answer["report_status"] == "generating") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (answer["report_status"] == "generating");
    Timed timed{std::chrono::duration<double>(Clock::now() - started).count(), 0};
    if (answer["has_report"] != true) {
        std::printf("report failed: %s\n", answer.dump().c_str());
        return timed;
    }
    json pdf;
    do {
        pdf = service_test::post_json(port, "/report/get_pdf.php", body, user.token_header()).json();
    } while (pdf["code"] != 0);
    const std::string url = pdf["pdf_url"];
    // Cuts the URL down to its path from "/report/" on, since http_get is given the port and path
    // separately.
    timed.pdf_bytes = service_test::http_get(port, url.substr(url.find("/report/"))).body.size();
    return timed;
}

}  // namespace

int main() {
    service_test::TempDir dir;
    // The demo market runs from 2021 to the end of 2024 and so covers the windows, the last of
    // which ends on 20241228. `dir` is declared first, so it outlives the service that keeps its
    // database there.
    service_test::ServiceProcess service(dir.path() / "service.db",
                                         {"--demo-stocks", "40", "--demo-from", "20210101", "--today", "20241231"});
    const auto user = service_test::sign_up(service.port(), "bencher");
    json ids = json::array();
    for (int i = 0; i < kPeriodRuns; ++i) {
        // The first six digits of a date are year and month: a window from 20230503 to 20230828
        // buys on 20230510 and sells on 20230820. The sale is listed first, newest before oldest.
        auto record = run_record(i, user.openid);
        // Buy on the window's 4th trading day or so and sell near its end.
        record["transactions"] = json::array(
            {{{"date", std::string(record["endDate"]).substr(0, 6) + "20"}, {"shares", 500}, {"action", "卖出"}, {"ratio", 1}},
             {{"date", std::string(record["startDate"]).substr(0, 6) + "10"}, {"shares", 500}, {"action", "买入"}, {"ratio", 0.5}}});
        // The record goes as text inside the body, hence the dump().
        service_test::post_json(service.port(), "/new_allResults.php",
                                {{"openid", user.openid}, {"action", "append"}, {"result", record.dump()}},
                                user.token_header());
        ids.push_back(record["session_id"]);
    }
    const auto single = time_report(service.port(), user, {{"session_id", ids[0]}, {"productId", "1"}});
    // The period report has a session id of its own, and the stored runs it draws on are listed in
    // `session_ids`.
    const auto period = time_report(service.port(), user,
                                    {{"session_id", "1700000000-prd00"}, {"productId", "2"}, {"session_ids", ids}});
    std::printf("single run:       %.3f s to has_report, PDF %zu bytes\n", single.seconds, single.pdf_bytes);
    std::printf("period, %d runs: %.3f s to has_report, PDF %zu bytes\n", kPeriodRuns, period.seconds,
                period.pdf_bytes);
    return 0;
}
