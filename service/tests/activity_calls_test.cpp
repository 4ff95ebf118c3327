// The challenge calls over HTTP: the service judges runs by the records it holds.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// The goal stored with each run is a total return of 5, so the tests' runs at 6, 7, 8 and 9 reach
// it and those at 2 and 0 miss it.
constexpr const char* kGoals = R"([{"title":"收益率","name":"totalReturnRate","value":"5"}])";

// Every test gets its own folder, database, service process and signed-up user. The members' order
// matters: the service needs the folder's path, and the sign-up needs the service's port.
class ActivityCalls : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db",
                           {"--no-demo", "--strategy-file", (dir.path() / "strategy.json").string()}};
    SignedIn user = sign_up(service.port(), "streaker");

    json call(const SignedIn& who, const std::string& path, json body) {
        // Overwrites any openid in the body with the caller's own, so a test that needs a mismatch
        // has to post directly.
        body["openid"] = who.openid;
        return post_json(service.port(), "/activity/activity/" + path, body, who.token_header())
            .json();
    }
    json call(const std::string& path, json body) { return call(user, path, std::move(body)); }

    // A finished run in the user's record book, reaching its goal or not.
    void store_run(const SignedIn& who, const std::string& session_id, double return_rate) {
        json record = {{"selectedTargets", json::parse(kGoals)},
                       {"session_id", session_id},
                       {"openid", who.openid},
                       {"totalReturnRate", return_rate}};
        // The record travels as JSON text inside the JSON body, hence the dump.
        const json body = {{"action", "append"}, {"openid", who.openid}, {"result", record.dump()}};
        ASSERT_EQ(post_json(service.port(), "/new_allResults.php", body, who.token_header())
                      .json()["status"],
                  "success");
    }
    // The client always claims success: the service must not believe it.
    json report(const std::string& session_id, const std::string& id = "winning_streak") {
        return call("update_progress_v2.php", {{"activity_id", id},
                                               {"activity_type", "winning_streak"},
                                               {"session_id", session_id},
                                               {"target_achieved", true}});
    }
    // Points are read through the sign-in status, apart from the activity calls, so a payment
    // shows in the balance and not just in the claim's answer.
    long long balance() {
        return http_get(service.port(), "/signin/signin/getsignstatus.php?openid=" + user.openid,
                        user.token_header())
            .json()["data"]["totalPoints"];
    }
    // The default spelling has a hyphen where report uses an underscore; both must reach the same
    // challenge.
    json progress(const std::string& id = "winning-streak") {
        return call("get_activity_progress_v2.php", {{"activity_type", id}});
    }
};

// Returns of 6, 2 and 7 against the goal of 5 take the streak to 1, back to 0 and to 1 again.
TEST_F(ActivityCalls, TheStreakFollowsTheStoredRecordsNotTheClaim) {
    store_run(user, "1704412800-aaaaa", 6);
    store_run(user, "1704412801-bbbbb", 2);
    store_run(user, "1704412802-ccccc", 7);

    EXPECT_EQ(report("1704412800-aaaaa")["data"]["current_streak"], 1);
    const auto missed = report("1704412801-bbbbb");
    // A missed goal is a valid report: it answers code 0 and counts as one of the day's runs.
    EXPECT_EQ(missed["code"], 0);
    EXPECT_EQ(missed["data"]["current_streak"], 0);
    EXPECT_EQ(missed["data"]["target_achieved"], false);
    EXPECT_EQ(report("1704412802-ccccc", "winningStreak")["data"]["current_streak"], 1);
    // Reporting the same good run again changes nothing.
    EXPECT_EQ(report("1704412802-ccccc")["data"]["current_streak"], 1);
    // Five reports were sent, but the count stays at three because the last session is counted
    // once.
    EXPECT_EQ(report("1704412802-ccccc")["data"]["daily_participation_count"], 3);
}

TEST_F(ActivityCalls, ARunTheServiceDoesNotHoldForTheCallerIsRefused) {
    const auto other = sign_up(service.port(), "neighbour");
    store_run(other, "1704412800-zzzzz", 9);
    // Three ways not to hold a run: it belongs to someone else, it does not exist, or no session
    // is given.
    for (const char* session : {"1704412800-zzzzz", "1704412800-nosuch", ""}) {
        const auto answer = report(session);
        EXPECT_EQ(answer["code"], 1) << session;
        EXPECT_FALSE(answer["message"].get<std::string>().empty()) << session;
    }
    EXPECT_EQ(progress()["data"]["current_streak"], 0);
    // Refused reports use up none of the day's runs.
    EXPECT_EQ(progress()["data"]["daily_participation_count"], 0);
    EXPECT_EQ(report("1704412800-zzzzz", "losing-streak")["code"], 1);
}

TEST_F(ActivityCalls, ThreeGoodRunsEarnOneRewardEvenFromTwoClaimsAtOnce) {
    for (const char* session : {"1704412800-aaaaa", "1704412801-bbbbb", "1704412802-ccccc"}) {
        store_run(user, session, 8);
        report(session);
    }
    EXPECT_EQ(progress()["data"]["is_completed"], true);

    // Each thread writes its own element and both are joined before the reading, so no lock is
    // needed.
    json answers[2];
    std::thread first([&] { answers[0] = call("claim_reward.php", {{"activity_type", "winning-streak"}}); });
    // The second claim uses the other spelling, so two names for one challenge must not earn two
    // rewards either.
    std::thread second([&] { answers[1] = call("claim_reward.php", {{"activity_type", "winning_streak"}}); });
    first.join();
    second.join();
    // The comparisons add up as 0 or 1 each, so the sum is the number of claims that were paid.
    const int paid = (answers[0]["code"] == 0) + (answers[1]["code"] == 0);
    EXPECT_EQ(paid, 1);
    for (const auto& a : answers) {
        if (a["code"] == 0) {
            EXPECT_EQ(a["data"]["reward_points"], 10);
        } else {
            EXPECT_EQ(a["message"], "奖励已领取");
        }
    }
    EXPECT_EQ(progress()["data"]["reward_claimed"], true);
    EXPECT_EQ(balance(), 10);

    // A fourth run waits for the reset; after it the streak starts again.
    store_run(user, "1704412803-ddddd", 8);
    // This refusal must not mark the session as counted, since the same session is accepted after
    // the reset below.
    EXPECT_EQ(report("1704412803-ddddd")["code"], 1);
    EXPECT_EQ(call("reset_progress.php", {{"activity_type", "winning-streak"}, {"reset_streak", true}})["code"], 0);
    EXPECT_EQ(progress()["data"]["current_streak"], 0);
    EXPECT_EQ(progress()["data"]["reward_claimed"], false);
    EXPECT_EQ(report("1704412803-ddddd")["data"]["current_streak"], 1);
    // The reset clears the progress but leaves the points already paid.
    EXPECT_EQ(balance(), 10);
}

TEST_F(ActivityCalls, TheDaysRunsStopAtTheLimitWithCode403) {
    // Ten reports pass, with 9 left after the first and 0 after the tenth; the eleventh gets 403.
    // The return of 0 misses the goal on purpose: a completed streak would have reports refused
    // before the limit is reached.
    for (int i = 0; i < 11; ++i) {
        const std::string session = std::to_string(1704412800 + i) + "-limit";
        store_run(user, session, 0);
        const auto answer = report(session);
        if (i < 10) {
            EXPECT_EQ(answer["code"], 0) << i;
            EXPECT_EQ(answer["data"]["remaining_today"], 9 - i) << i;
        } else {
            EXPECT_EQ(answer["code"], 403);
            EXPECT_EQ(answer["data"]["current_count"], 10);
            EXPECT_EQ(answer["data"]["daily_limit"], 10);
        }
    }
}

TEST_F(ActivityCalls, ACallForAnotherUserIsRefused) {
    const auto other = sign_up(service.port(), "neighbour");
    json body = {{"openid", other.openid}, {"activity_type", "winning_streak"}};
    // The token belongs to one user and the openid to another, which the call helper cannot send.
    const auto answer =
        post_json(service.port(), "/activity/activity/claim_reward.php", body, user.token_header());
    EXPECT_NE(answer.json()["code"], 0);
}

TEST_F(ActivityCalls, TheConfigListsTheChallenge) {
    // No token and an empty openid: the list can be read without signing in.
    const auto answer = post_json(service.port(), "/activity/activity/get_activity_config.php",
                                  {{"openid", ""}})
                            .json();
    ASSERT_EQ(answer["code"], 0);
    // ASSERT guards the indexing of the first element below.
    ASSERT_EQ(answer["data"].size(), 1u);
    EXPECT_EQ(answer["data"][0]["activity_type"], "winning_streak");
    EXPECT_EQ(answer["data"][0]["reward_config"]["reward_points"], 10);
}

TEST_F(ActivityCalls, TheStrategyListsComeFromTheOperatorsFile) {
    // The test has not written strategy.json yet, and all four lists must still have content.
    const auto shipped = http_get(service.port(), "/strategy/strategy_all.php").json();
    ASSERT_EQ(shipped["code"], 0);
    for (const char* list : {"guide", "skills", "cases", "videos"})
        EXPECT_FALSE(shipped["data"][list].empty()) << list;

    {
        // The inner scope closes the stream, so the text is in the file before the next request.
        std::ofstream out(dir.path() / "strategy.json", std::ios::trunc);
        out << R"({"guide":[{"id":7,"icon":"📘","title":"新文章","views":3,"points":["要点"]}]})";
    }
    // The same process answers, so an edit must take effect without a restart.
    const auto edited = http_get(service.port(), "/strategy/strategy_all.php").json();
    ASSERT_EQ(edited["code"], 0);
    EXPECT_EQ(edited["data"]["guide"][0]["title"], "新文章");
    // A list that the file leaves out comes back empty and is not filled from the shipped content.
    EXPECT_TRUE(edited["data"]["videos"].empty());

    {
        std::ofstream out(dir.path() / "strategy.json", std::ios::trunc);
        out << R"({"guide":[{"id":7,"title":42}]})";
    }
    // A title that is a number makes the call fail, instead of serving the lists read before.
    EXPECT_EQ(http_get(service.port(), "/strategy/strategy_all.php").json()["code"], 1);
}

}  // namespace
}  // namespace service_test
