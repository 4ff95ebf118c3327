// Reports over HTTP: written from the caller's own stored records and the service's bars, served
// as a frameable page and a PDF, refused to anyone else.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "login_helper.h"
#include "pdf_text.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Only forty stocks keep the start short. The bars begin on 1 June 2023 and today is fixed at 30
// June 2024, so the runs below, dated January to March 2024, lie inside the stored range on
// whatever day the test runs.
const std::vector<std::string> kSmallDemo = {"--demo-stocks", "40",       "--demo-from",
                                             "20230601",      "--today", "20240630"};

// Builds one finished run as a client would send it. The session id and the end date vary so that
// a test can store several runs. The sale of 1 February stands ahead of the purchase of 4 January,
// so the report cannot take the list to be in time order.
json record(const std::string& session_id, const std::string& openid, const std::string& end) {
    return {{"selectedTargets", json::array({{{"title", "最大回撤"}, {"name", "maxDrawdown"}, {"value", "10"}}})},
            {"session_id", session_id},
            {"openid", openid},
            {"startDate", "20240102"},
            {"endDate", end},
            {"stockName", "平安银行"},
            {"stockCode", "000001.SZ"},
            {"totalReturnRate", 99.99},  // a claim the report must not repeat
            {"totalInvestment", 100000},
            {"transactions",
             json::array({{{"date", "20240201"}, {"price", 1}, {"shares", 1000}, {"action", "卖出"}, {"lastprice", 1}, {"ratio", 1}},
                          {{"date", "20240104"}, {"price", 1}, {"shares", 1000}, {"action", "买入"}, {"ratio", 0.5}}})}};
}

class Reports : public ::testing::Test {
  protected:
    TempDir dir;
    // The order of these members matters: the folder must exist before the service opens its
    // database there and must outlive it, and both sign-ups need the port of a running service.
    // Destruction goes the other way round.
    ServiceProcess service{dir.path() / "service.db", kSmallDemo};
    SignedIn owner = sign_up(service.port(), "owner");
    SignedIn other = sign_up(service.port(), "other");

    // The record travels as JSON text inside the JSON body, hence the dump. The reply is not
    // looked at here, so a record that was not stored shows up later as a report that cannot be
    // written.
    void store(const SignedIn& user, const json& result) {
        post_json(service.port(), "/new_allResults.php",
                  {{"openid", user.openid}, {"action", "append"}, {"result", result.dump()}},
                  user.token_header());
    }
    // The body is taken by value, so adding the openid leaves the caller's copy alone and one
    // request can be reused for several users. Both the openid and the token come from the same
    // user; a mismatch has to be posted by hand.
    HttpResult ask(const SignedIn& user, const std::string& path, json body) {
        body["openid"] = user.openid;
        return post_json(service.port(), "/report/" + path, body, user.token_header());
    }
    // Polls as the hub does, until the answer is no longer "generating".
    json settle(const SignedIn& user, json body) {
        // 600 rounds with 100 ms of sleep give the service at least a minute. An error ends the
        // loop as well as a finished report, so callers must look at which one they got.
        for (int i = 0; i < 600; ++i) {
            auto answer = ask(user, "new_get_report.php", body).json();
            if (answer["report_status"] != "generating") return answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The null stands for a report that was still being written when the rounds ran out.
        return nullptr;
    }
    // Cuts off everything before the path, so the page is fetched from this test's own port
    // whatever host the link names. A link without "/report/" makes substr throw.
    std::string target_of(const std::string& url) { return url.substr(url.find("/report/")); }
};

TEST_F(Reports, ARunsReportIsWrittenThenServedAsAFrameablePageAndAPdf) {
    store(owner, record("1704412800-aaaaa", owner.openid, "20240228"));
    const json asked = {{"session_id", "1704412800-aaaaa"}, {"question", "x"}, {"productId", "1"}};
    // Nothing has asked for the report to be written yet, so the check has none to offer.
    EXPECT_EQ(ask(owner, "new_check_report.php", asked).json()["has_report"], false);

    const auto done = settle(owner, asked);
    ASSERT_EQ(done["has_report"], true) << done.dump();
    const std::string url = done["report_url"];
    // Checking afterwards must give the very same link, not a second report under a new key.
    EXPECT_EQ(ask(owner, "new_check_report.php", asked).json()["report_url"], url);

    const auto page = http_get(service.port(), target_of(url));
    EXPECT_EQ(page.status, 200u);
    EXPECT_NE(page.body.find("核心指标表现"), std::string::npos);
    EXPECT_NE(page.body.find("<svg"), std::string::npos);  // the equity curve
    EXPECT_EQ(page.body.find("99.99"), std::string::npos);
    const auto policy = page.header("content-security-policy");
    EXPECT_NE(policy.find("frame-ancestors http://127.0.0.1:18888"), std::string::npos) << policy;
    // X-Frame-Options has no way to allow this one foreign origin alongside the policy above, and
    // a DENY or SAMEORIGIN would block the frame in browsers that go by it.
    EXPECT_EQ(page.header("x-frame-options"), "");

    const auto pdf_answer = ask(owner, "get_pdf.php", asked).json();
    // Code 0 comes with a link; the test of other users' runs below expects 1 when there is no PDF
    // to give. The assertion is fatal because the next line needs the link.
    ASSERT_EQ(pdf_answer["code"], 0) << pdf_answer.dump();
    const auto pdf = http_get(service.port(), target_of(pdf_answer["pdf_url"]));
    EXPECT_EQ(pdf.status, 200u);
    EXPECT_EQ(pdf.body.substr(0, 4), "%PDF");
    const auto text = pdf_text(pdf.body);
    EXPECT_NE(text.find("专业分析报告"), std::string::npos);
    EXPECT_NE(text.find("目标达成情况"), std::string::npos);

    // These fetches pass no token, so the key in the link is what selects the report. A key that
    // was never issued gives 404 for both forms.
    EXPECT_EQ(http_get(service.port(), "/report/page.php?key=guess").status, 404u);
    EXPECT_EQ(http_get(service.port(), "/report/pdf.php?key=guess").status, 404u);
}

TEST_F(Reports, UnknownSessionsAndOtherUsersRunsAreRefusedClearly) {
    store(owner, record("1704412800-aaaaa", owner.openid, "20240228"));
    const json owners_run = {{"session_id", "1704412800-aaaaa"}, {"productId", "1"}};

    // This id was never stored. The answer may be "generating" at first, because the lookup
    // belongs to the build, so the test polls until the error arrives.
    const auto unknown = settle(owner, {{"session_id", "1600000000-zzzzz"}, {"productId", "1"}});
    EXPECT_EQ(unknown["report_status"], "error");
    EXPECT_EQ(unknown["message"], "未找到该训练记录，无法生成报告");

    // Another user asking for the owner's run finds no such run of their own.
    EXPECT_EQ(settle(other, owners_run)["report_status"], "error");
    // Naming the owner with another user's token is refused outright.
    auto body = owners_run;
    body["openid"] = owner.openid;
    const auto forged = post_json(service.port(), "/report/new_get_report.php", body, other.token_header());
    // The test names what must not come back, neither a started build nor a report, and leaves the
    // wording of the refusal open.
    EXPECT_NE(forged.json()["report_status"], "generating");
    EXPECT_NE(forged.json()["has_report"], true);

    // The owner's report has to exist first. Otherwise the two refusals that follow would pass
    // merely because nobody had a report yet.
    ASSERT_EQ(settle(owner, owners_run)["has_report"], true);
    EXPECT_EQ(ask(other, "get_pdf.php", owners_run).json()["code"], 1);
    EXPECT_EQ(ask(other, "new_check_report.php", owners_run).json()["has_report"], false);

    // In turn: no session id, an id shaped like a path, a product number that is refused, and
    // product 2 without its list of runs. Each must be turned down at once, so a single request is
    // made and no polling.
    for (const json& odd : {json{{"productId", "1"}}, json{{"session_id", "../../etc"}},
                            json{{"session_id", "1704412800-aaaaa"}, {"productId", "9"}},
                            json{{"session_id", "1704412800-bbbbb"}, {"productId", "2"}}}) {
        auto answer = ask(owner, "new_get_report.php", odd).json();
        EXPECT_NE(answer["report_status"], "generating") << odd.dump();
        EXPECT_NE(answer["has_report"], true) << odd.dump();
    }
}

TEST_F(Reports, APeriodReportIsRecomputedFromTheNamedRuns) {
    store(owner, record("1704412800-aaaaa", owner.openid, "20240228"));
    store(owner, record("1704499200-bbbbb", owner.openid, "20240315"));
    // For product 2 the session id names the period report itself and is not a stored run; the
    // runs come from the list. Of the three named, two were stored above and the last never was,
    // so the page must count 2 runs and mention 1 further record instead of failing as a whole.
    const auto done = settle(owner, {{"session_id", "1704585600-ppppp"},
                                     {"productId", "2"},
                                     {"session_ids", {"1704412800-aaaaa", "1704499200-bbbbb", "1704000000-gone0"}}});
    ASSERT_EQ(done["has_report"], true) << done.dump();
    const auto page = http_get(service.port(), target_of(done["report_url"]));
    EXPECT_NE(page.body.find("阶段综合分析报告"), std::string::npos);
    EXPECT_NE(page.body.find("共 2 次训练"), std::string::npos);
    EXPECT_NE(page.body.find("另有 1 条记录"), std::string::npos);
}

}  // namespace
}  // namespace service_test
