// The desk writes reports on its own thread: "generating" first, then ready; failures are told
// once and the next request tries again.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>

#include "auth/secrets.h"
#include "reports/report_desk.h"
#include "reports/report_pdf.h"
#include "pdf_text.h"

namespace reports {
namespace {

using Kind = ReportState::Kind;

// A document with one table, one line chart and one bullet list, so a single report passes through
// three kinds of block. The chart pairs three dates with three values. The desk tests return it
// from their builders and look for its first heading; the PDF test takes a copy and appends a long
// section.
Document small_report() {
    return {"专业分析报告", "平安银行 000001.SZ",
            {{"核心指标表现", {Table{{"指标", "数值"}, {{"累计收益率", "2.00%"}}}}},
             {"资金曲线", {LineChart{{"2024-01-02", "2024-01-03", "2024-01-04"},
                                    {{"账户净值", "#1a6df8", {100, 101, 103}}}}}},
             {"改进建议", {Bullets{{"第一条", "第二条", "第三条"}}}}}};
}

class Desk : public ::testing::Test {
  protected:
    // Members are built before SetUp runs, so the desk already exists here, but no request has
    // reached it. A failed assertion in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(auth::start_crypto()); }
    std::int64_t clock = 1000;
    // The desk calls this function for the time, so a test moves time by changing the field. The
    // clock is declared first so that it has its value before the desk can ask. The 3 is the pause
    // before unarrived records are tried again, in the clock's units.
    ReportDesk desk{[this] { return clock; }, 3};

    // The first request starts the build, the wait lets it finish, and the second request fetches
    // the outcome. When that outcome is an error this second request uses it up, so a third one
    // builds anew.
    ReportState settle(std::int64_t user, const std::string& id, Builder builder) {
        desk.request(user, id, builder);
        desk.wait_idle();
        return desk.request(user, id, builder);
    }
};

TEST_F(Desk, AnswersGeneratingThenServesThePageAndThePdfAtTheirKey) {
    // The builder counts on the desk's thread while the test reads on its own, hence an atomic.
    std::atomic<int> builds = 0;
    Builder builder = [&]() -> core::Result<Built> {
        ++builds;
        return Built{small_report()};
    };
    EXPECT_EQ(desk.request(1, "1704412800-aaaaa", builder).kind, Kind::generating);
    desk.wait_idle();
    const auto ready = desk.request(1, "1704412800-aaaaa", builder);
    ASSERT_EQ(ready.kind, Kind::ready);
    EXPECT_GE(ready.key.size(), 40u);  // unguessable
    // The second request was answered from the finished report and did not run the builder again.
    EXPECT_EQ(builds, 1);
    EXPECT_NE(desk.page(ready.key)->find("核心指标表现"), std::string::npos);
    EXPECT_EQ(desk.pdf_bytes(ready.key)->substr(0, 4), "%PDF");
    EXPECT_EQ(desk.ready_key(1, "1704412800-aaaaa"), ready.key);

    // Reports are per user: the same session id of someone else is another report.
    EXPECT_EQ(desk.ready_key(2, "1704412800-aaaaa"), std::nullopt);
    EXPECT_FALSE(desk.pdf(2, "1704412800-aaaaa").ready);
    EXPECT_FALSE(desk.page("no-such-key").has_value());
}

TEST_F(Desk, AFailureIsToldOnceAndTheNextRequestBuildsAgain) {
    int builds = 0;
    Builder failing = [&]() -> core::Result<Built> {
        ++builds;
        return core::Failure{"未找到该训练记录，无法生成报告"};
    };
    const auto failed = settle(1, "x", failing);
    EXPECT_EQ(failed.kind, Kind::error);
    EXPECT_EQ(failed.message, "未找到该训练记录，无法生成报告");
    // The failure was already told inside settle, so this request starts build number 2 instead of
    // repeating the message.
    EXPECT_EQ(desk.request(1, "x", failing).kind, Kind::generating);
    desk.wait_idle();
    EXPECT_EQ(builds, 2);
}

TEST_F(Desk, RecordsNotYetArrivedAreTriedAgainAfterThePause) {
    bool arrived = false;
    int builds = 0;
    Builder builder = [&]() -> core::Result<Built> {
        ++builds;
        // A Built without a document is not a failure: it says the records are not there yet, and
        // the desk keeps answering "generating".
        if (!arrived) return Built{};
        return Built{small_report()};
    };
    EXPECT_EQ(settle(1, "y", builder).kind, Kind::generating);
    arrived = true;
    desk.request(1, "y", builder);  // too early: no second build
    desk.wait_idle();
    EXPECT_EQ(builds, 1);
    // The clock goes from 1000 to 1003, exactly the pause of 3, which is enough for the next
    // request to build.
    clock += 3;
    desk.request(1, "y", builder);
    desk.wait_idle();
    EXPECT_EQ(desk.request(1, "y", builder).kind, Kind::ready);
    EXPECT_EQ(builds, 2);
}

TEST_F(Desk, ABuilderThatThrowsBecomesAnError) {
    // An exception that leaves a thread's function ends the whole process, so the desk has to
    // catch it and turn it into an error state.
    Builder throwing = []() -> core::Result<Built> { throw std::runtime_error("disk gone"); };
    EXPECT_EQ(settle(1, "z", throwing).kind, Kind::error);
}

TEST(ReportPdf, TypesetsTheChineseHeadingsSoThatTheyReadBack) {
    auto long_report = small_report();
    Table many{{"日期", "操作", "评估"}, {}};
    // With 120 rows the table cannot fit on one page, which the form feed count below relies on.
    for (int i = 0; i < 120; ++i) many.rows.push_back({"2024-01-02", "买入", "持仓占净值 50.0%"});
    long_report.sections.push_back({"交易记录评估", {many}});
    const auto pdf = report_pdf(long_report);
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    EXPECT_EQ(pdf->substr(0, 5), "%PDF-");
    const auto text = service_test::pdf_text(*pdf);
    // The last heading belongs to the appended section, so text after the first pages' content
    // must be readable too.
    for (const char* heading : {"专业分析报告", "核心指标表现", "改进建议", "交易记录评估"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text.substr(0, 400);
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 2);  // the long table ran onto more pages
}

}  // namespace
}  // namespace reports
