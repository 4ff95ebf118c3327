// Several clients at once, each mixing the calls a training session makes: every record the
// service acknowledged is in the book afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Runs several signed-in clients in parallel against one service and then compares what it
// acknowledged with what it stored. Each client repeatedly appends a record with a unique id,
// notes the id if the answer is a success, and makes one other call to vary the load. After all
// threads have been joined, the main thread reads each user's book and expects exactly the noted
// ids.
constexpr int kClients = 4;
constexpr auto kRunTime = std::chrono::seconds(3);
// Each client stops at this many rounds or when the time is up, whichever comes first, so a fast
// machine adds at most 1600 records in total.
constexpr int kMostRounds = 400;

std::set<std::string> stored_ids(unsigned short port, const SignedIn& user) {
    const auto read = post_json(port, "/new_allResults.php",
                                {{"action", "read"}, {"openid", user.openid}}, user.token_header());
    std::set<std::string> ids;
    // The book arrives as JSON text inside a JSON answer, so it is parsed a second time. It maps
    // dates to lists of records, and the dates are dropped because only the ids are compared. An
    // answer without a book counts as empty.
    const auto book = json::parse(read.json().value("allResults", "{}"));
    for (const auto& [date, list] : book.items()) {
        for (const auto& record : list) ids.insert(record.value("session_id", ""));
    }
    return ids;
}

TEST(MixedLoad, EveryAcknowledgedRecordIsStored) {
    TempDir dir;
    ServiceProcess service(dir.path() / "service.db");
    const unsigned short port = service.port();
    std::vector<SignedIn> users;
    for (int i = 0; i < kClients; ++i) users.push_back(sign_up(port, "load" + std::to_string(i)));

    // Both vectors get their full size before any thread starts, and each thread touches only its
    // own lane's element, so no lock is needed.
    std::vector<std::set<std::string>> acknowledged(kClients);
    std::vector<int> failures(kClients, 0);
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    auto client = [&](int lane) {
        const SignedIn& user = users[lane];
        for (int round = 0; round < kMostRounds && std::chrono::steady_clock::now() < deadline;
             ++round) {
            // Round and lane together make the id unique: round 7 in lane 2 gives
            // 1700000007-c2xyz.
            const std::string id =
                std::to_string(1700000000 + round) + "-c" + std::to_string(lane) + "xyz";
            const json record = {
                {"session_id", id}, {"openid", user.openid}, {"stockCode", "000001.SZ"}, {"round", round}};
            const auto appended = post_json(port, "/new_allResults.php",
                                            {{"action", "append"},
                                             {"openid", user.openid},
                                             {"userid", user.userid},
                                             {"result", record.dump()}},
                                            user.token_header());
            // An answer without a status counts as a failure. Failures are only tallied here and
            // are judged in the main thread later.
            if (appended.json().value("status", "") == "success") {
                acknowledged[lane].insert(id);
            } else {
                ++failures[lane];
            }
            // The round number picks the extra call, so each kind comes up every fourth round. The
            // answers are ignored, as these calls are only there to compete with the appends.
            switch (round % 4) {
                case 0:
                    http_get(port, "/new_setting.php?openid=" + user.openid, user.token_header());
                    break;
                case 1:
                    http_get(port, "/marquee.php");
                    break;
                case 2:
                    post_json(port, "/new_allResults.php",
                              {{"action", "read_incremental"},
                               {"openid", user.openid},
                               {"userid", user.userid},
                               {"existing_ids", "[]"}},
                              user.token_header());
                    break;
                default:
                    open_login_page(port);
                    break;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int lane = 0; lane < kClients; ++lane) threads.emplace_back(client, lane);
    // The joins must come before the checks: until then the threads still write to the sets and
    // counters they hold by reference.
    for (auto& thread : threads) thread.join();

    for (int lane = 0; lane < kClients; ++lane) {
        EXPECT_EQ(failures[lane], 0) << "client " << lane;
        // Without this, a client that stored nothing would pass, since two empty sets are equal.
        EXPECT_FALSE(acknowledged[lane].empty()) << "client " << lane;
        // Equality works both ways: it catches a lost record and also one that was stored without
        // being acknowledged or put in another user's book.
        EXPECT_EQ(stored_ids(port, users[lane]), acknowledged[lane]) << "client " << lane;
    }
}

}  // namespace
}  // namespace service_test
