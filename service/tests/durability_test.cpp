// A crash in the middle of appends loses nothing that was answered "success".
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Two threads append results over HTTP and note each id once the service has answered "success",
// while the main thread waits for 60 such ids and then kills the process. A second service is
// started on the same database, and what it reads back must contain the noted ids. The mutex
// guards the shared set, and the flag ends writers that are not stopped by a failed request.
TEST(Durability, EveryAnsweredAppendSurvivesSigkill) {
    TempDir dir;
    const auto database = dir.path() / "service.db";
    auto service = std::make_unique<ServiceProcess>(database);
    const auto user = sign_up(service->port(), "steady");
    // Copied so that the threads need not touch the service pointer.
    const unsigned short port = service->port();

    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> down{false};
    auto writer = [&](int lane) {
        for (int i = 0; !down; ++i) {
            // The lane keeps the two writers' ids apart: lane 2 at i = 5 gives 1700000005-l2abc.
            const std::string id =
                std::to_string(1700000000 + i) + "-l" + std::to_string(lane) + "abc";
            const json result = {{"session_id", id},
                                 {"openid", user.openid},
                                 {"stockCode", "000001.SZ"},
                                 {"totalReturnRate", i}};
            try {
                const auto answer = post_json(port, "/new_allResults.php",
                                              {{"action", "append"},
                                               {"openid", user.openid},
                                               {"userid", user.userid},
                                               {"result", result.dump()}},
                                              user.token_header());
                // Noted after the answer, so the set holds nothing the service had not yet
                // confirmed.
                if (answer.json().value("status", "") == "success") {
                    std::lock_guard lock(mutex);
                    answered.insert(id);
                }
            } catch (const std::exception&) {
                return;  // the service is gone
            }
        }
    };
    std::thread first(writer, 1), second(writer, 2);
    while (true) {
        {
            std::lock_guard lock(mutex);
            if (answered.size() >= 60) break;
        }
        std::this_thread::yield();
    }
    // The kill comes before the flag, so that it strikes while the writers are still sending.
    service->kill_hard();
    down = true;
    first.join();
    second.join();

    service = std::make_unique<ServiceProcess>(database);
    const auto read = post_json(service->port(), "/new_allResults.php",
                                {{"action", "read"}, {"openid", user.openid}}, user.token_header());
    ASSERT_EQ(read.json().value("status", ""), "success") << read.body;
    std::set<std::string> stored;
    // The results come as JSON text inside a JSON string, hence the second parse; the records are
    // grouped by date.
    const auto book = json::parse(read.json()["allResults"].get<std::string>());
    for (const auto& [date, list] : book.items()) {
        for (const auto& record : list) stored.insert(record["session_id"]);
    }
    for (const auto& id : answered) EXPECT_TRUE(stored.count(id)) << id;
    // There may be more: an append can be stored just before the kill cuts off its answer.
    EXPECT_GE(stored.size(), answered.size());
}

}  // namespace
}  // namespace service_test
