// The camp calls over HTTP on a small demo market: one camp per user, the caller's own camp only,
// exercises cut from the service's bars, and scores and reports from the service's own key.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "camp/patterns/patterns.h"
#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Google Test builds a new fixture for each test, so each one starts with its own directory,
// service process and signed-up user, and a camp opened in one test can't show up in another. The
// tests talk to the service over HTTP through call, and use the linked pattern library only to
// recheck what came back.
class CampCalls : public ::testing::Test {
  protected:
    // The order of these three members matters. They are built top to bottom and destroyed in
    // reverse: the service takes its database path from dir, and the sign-up needs the port of a
    // service that already exists.
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db", {"--demo-stocks", "60", "--demo-from", "20150101"}};
    SignedIn user = sign_up(service.port(), "camper");

    // The userid is filled in only when the body has none, so a test can send another user's id
    // while the token header still belongs to who. The action goes into the query string or the
    // body, not both.
    json call(const SignedIn& who, const std::string& action, json body, bool action_in_query = true) {
        if (!body.contains("userid")) body["userid"] = who.userid;
        std::string target = "/instructor/index.php";
        if (action_in_query) target += "?action=" + action;
        else body["action"] = action;
        return post_json(service.port(), target, body, who.token_header()).json();
    }
    json call(const std::string& action, json body = json::object()) { return call(user, action, std::move(body)); }

    // EXPECT is used because the ASSERT macros return void and won't compile in a function that
    // returns a value. A refused open is therefore recorded as a failure here, and the code still
    // goes on to read the session id.
    std::string open_camp() {
        const auto reply = call("open_camp");
        EXPECT_EQ(reply["code"], 0) << reply.dump();
        return reply["data"]["sessionId"];
    }
    // Returns the whole reply rather than its data, because callers also check the code, or the
    // message of a day that is refused.
    json day_data(const std::string& session, int day) {
        return call("get_training_data", {{"sessionId", session}, {"dayNumber", day},
                                          {"difficulty", "easy"}, {"trainingMode", "recognition"}});
    }
};

TEST_F(CampCalls, OneLiveCampPerUserAndOnlyTheCallersOwn) {
    EXPECT_EQ(call("camp_status")["data"]["status"], "none");
    const auto session = open_camp();
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(session.rfind("camp_", 0), 0u);

    // The second open is refused with code 1 but still carries the live camp's session id, so a
    // client can carry on with that camp.
    const auto again = call("open_camp");
    EXPECT_EQ(again["code"], 1);
    EXPECT_EQ(again["message"], "您当前已有活跃的特训营，请先完成当前特训营");
    EXPECT_EQ(again["data"]["sessionId"], session);

    const auto status = call("camp_status");
    EXPECT_EQ(status["code"], 0);
    EXPECT_EQ(status["data"]["sessionId"], session);
    EXPECT_EQ(status["data"]["status"], "active");
    EXPECT_EQ(status["data"]["dayProgress"], 1);
    // Six days remain because the camp has seven and day 1 is the current one.
    EXPECT_EQ(status["data"]["remainingDays"], 6);
    EXPECT_EQ(status["data"]["todayStatus"], "pending");
    EXPECT_EQ(status["data"]["completedDays"], 0);

    struct Refusal {
        const char* what;
        json reply;
        int code;
    };
    const auto other = sign_up(service.port(), "neighbour");
    // The calls run while this list is being built, so the loop below only compares stored
    // replies. In the first row the given userid survives call's default and disagrees with the
    // token, hence 403. Another user's real session gets the same 404 as an id that names no camp,
    // so the reply doesn't reveal that it exists.
    const std::vector<Refusal> refusals = {
        {"someone else's userid", call("camp_status", {{"userid", other.userid}}), 403},
        {"the fallback session id", call("get_report", {{"sessionId", "new_session"}, {"type", "final"}}), 404},
        {"another user's session", call(other, "get_camp_comparison", {{"sessionId", session}}), 404},
        {"an unknown action", call("drop_tables", {}), 400},
    };
    for (const auto& r : refusals) EXPECT_EQ(r.reply["code"], r.code) << r.what << ": " << r.reply.dump();
    // No token header is passed and the userid is empty. Only a non-zero code is required, so the
    // exact refusal code may change without breaking this test.
    const auto anonymous = post_json(service.port(), "/instructor/index.php?action=camp_status", {{"userid", ""}});
    EXPECT_NE(anonymous.json()["code"], 0);

    // The action may also travel in the body.
    EXPECT_EQ(call(user, "camp_status", json::object(), false)["data"]["sessionId"], session);
    EXPECT_EQ(call("get_history_camps")["data"], json::array());  // the live camp is no history
}

TEST_F(CampCalls, SavedPlansAreValidatedAndReturned) {
    const auto session = open_camp();
    json plans = json::array();
    for (int day = 1; day <= 7; ++day) plans.push_back({{"day", day}, {"mode", day == 3 ? "prediction" : "recognition"}});
    const json body = {{"sessionId", session}, {"baselineData", {{"userLevel", "advanced"}}},
                       {"trainingPlans", plans}, {"source", "frontend"}};
    auto bad = body;
    // The nested braces make an array holding one object. Its day 9 lies outside the camp's days 1
    // to 7, which is enough to have the save refused.
    bad["trainingPlans"] = json::array({{{"day", 9}, {"mode", "recognition"}}});
    EXPECT_EQ(post_json(service.port(), "/instructor/save_camp_analysis.php", bad, user.token_header()).json()["code"], 400);
    auto fallback = body;
    fallback["sessionId"] = "new_session";
    EXPECT_EQ(post_json(service.port(), "/instructor/save_camp_analysis.php", fallback, user.token_header()).json()["code"], 404);
    // The valid body is sent after both refused ones, so the status read next has to show this
    // save: seven plans, not the single bad one.
    EXPECT_EQ(post_json(service.port(), "/instructor/save_camp_analysis.php", body, user.token_header()).json()["code"], 0);
    const auto status = call("camp_status")["data"];
    EXPECT_EQ(status["initialAnalysis"]["userLevel"], "advanced");
    EXPECT_EQ(status["trainingPlans"].size(), 7u);
    // The saved level must also reach the exercises, not just the status reply.
    EXPECT_EQ(day_data(session, 1)["data"]["userLevel"], "advanced");
}

TEST_F(CampCalls, DayOneIsCutFromTheBarsAndScoredByTheService) {
    const auto session = open_camp();
    const auto reply = day_data(session, 1);
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    const auto segments = reply["data"]["trainingSegments"];
    ASSERT_EQ(segments.size(), 11u);
    EXPECT_EQ(reply["data"]["totalSegments"], 11);
    EXPECT_EQ(day_data(session, 1)["data"]["trainingSegments"], segments);  // kept, not cut again
    EXPECT_EQ(call("camp_status")["data"]["todayStatus"], "in_progress");

    for (const auto& s : segments) {
        // The pattern is looked up in the linked library so that its rule can be run here on the
        // bars the service sent.
        const auto* pattern = camp::find_pattern(s["pattern"].get<std::string>());
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(s["type"], "recognition");
        EXPECT_EQ(s["patternIndex"], 20);
        EXPECT_EQ(s["patternLength"], pattern->length);
        EXPECT_EQ(s["correctAnswer"], s["pattern"]);
        EXPECT_GE(s["confidence"], 60);
        std::vector<camp::Candle> bars;
        for (const auto& b : s["klineData"]) bars.push_back({b["open"], b["high"], b["low"], b["close"]});
        // Twenty bars come before the pattern and ten after it, so a one-bar pattern gives 31 bars
        // and a three-bar pattern 33. That is why the pattern starts at index 20, which is also
        // the index handed to the rule.
        EXPECT_EQ(bars.size(), 20 + pattern->length + 10);
        EXPECT_TRUE(pattern->rule(bars, 20)) << s["pattern"] << " " << s["stockCode"] << " " << s["startDate"];
    }

    // Seven right answers; the client claims all eleven right.
    json answers = json::array();
    // Every entry claims to be correct with 10 points, 110 in all, but only the first seven name
    // the right pattern. The expected score of 70 shows that the service marks userAnswer itself
    // and ignores the claimed fields.
    for (std::size_t i = 0; i < segments.size(); ++i)
        answers.push_back({{"patternType", segments[i]["pattern"]},
                           {"userAnswer", i < 7 ? segments[i]["pattern"].get<std::string>() : std::string("none")},
                           {"isCorrect", true}, {"score", 10}, {"maxScore", 10}});
    const json submit = {{"sessionId", session}, {"dayNumber", 1}, {"trainingMode", "recognition"},
                         {"segments", answers}, {"tradingSummary", nullptr}};
    const auto first = call("submit_training", submit);
    ASSERT_EQ(first["code"], 0) << first.dump();
    EXPECT_EQ(first["data"]["score"], 70);
    EXPECT_EQ(first["data"]["isCampCompleted"], false);

    // A second submission with all eleven right would be worth 110. The reply still says 70, so
    // the first result of a day stands.
    auto all_right = submit;
    for (std::size_t i = 0; i < segments.size(); ++i) all_right["segments"][i]["userAnswer"] = segments[i]["pattern"];
    EXPECT_EQ(call("submit_training", all_right)["data"]["score"], 70);  // once per day

    const auto report = call("get_report", {{"sessionId", session}, {"type", "daily"}, {"day", 1}});
    ASSERT_EQ(report["code"], 0) << report.dump();
    const auto daily = report["data"]["report"]["dailyTraining"];
    EXPECT_EQ(daily["totalScore"], 70);
    // Seven right out of eleven is 63.636… %, rounded to two decimals.
    EXPECT_EQ(daily["accuracy"], 63.64);
    EXPECT_FALSE(daily.contains("returnRate"));

    const auto status = call("camp_status")["data"];
    EXPECT_EQ(status["todayStatus"], "completed");
    EXPECT_EQ(status["completedDays"], 1);
    // Finishing day 1 doesn't open day 2 straight away.
    EXPECT_EQ(day_data(session, 2)["message"], "该训练日尚未开放");

    const auto final_report = call("get_report", {{"sessionId", session}, {"type", "final"}})["data"]["report"];
    EXPECT_EQ(final_report["learningCurve"][0]["score"], 70);
    EXPECT_EQ(final_report["finalStats"]["totalDays"], 1);
    EXPECT_EQ(final_report["finalStats"]["level"], "bronze");
    EXPECT_EQ(final_report["indicatorComparison"]["indicators"].size(), 5u);
}

TEST_F(CampCalls, AReportAskedBeforeItsSubmissionWaitsForIt) {
    const auto session = open_camp();
    const auto segments = day_data(session, 1)["data"]["trainingSegments"];
    ASSERT_EQ(segments.size(), 11u);
    // The async policy starts the request at once on another thread; a deferred one would not run
    // until get(). The lambda borrows session by reference, which is sound because the future is
    // declared later and its destructor waits for the thread, even if an ASSERT leaves the test
    // early.
    auto report = std::async(std::launch::async, [&] {
        return call("get_report", {{"sessionId", session}, {"type", "daily"}, {"day", 1}});
    });
    // Gives the report request time to reach the service first. With the submission already
    // stored, there would be nothing to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    json answers = json::array();
    // Only userAnswer is sent, which is enough for scoring: eleven right answers at 10 points each
    // give 110.
    for (const auto& s : segments) answers.push_back({{"userAnswer", s["pattern"]}});
    ASSERT_EQ(call("submit_training", {{"sessionId", session}, {"dayNumber", 1}, {"segments", answers}})["code"], 0);
    const auto reply = report.get();
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    EXPECT_EQ(reply["data"]["report"]["dailyTraining"]["totalScore"], 110);
}

// The day's exercises are never requested here, so no submission can be on its way, and the report
// ends in a refusal instead of a result.
TEST_F(CampCalls, AReportOfADayNeverPlayedSaysSo) {
    const auto session = open_camp();
    const auto reply = call("get_report", {{"sessionId", session}, {"type", "daily"}, {"day", 1}});
    EXPECT_EQ(reply["code"], 1);
    EXPECT_EQ(reply["message"], "该日训练尚未完成");
}

}  // namespace
}  // namespace service_test
