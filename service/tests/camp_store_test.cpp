// The camp tables: one live camp per user, days issued once and scored once.
#include <gtest/gtest.h>

#include "service_process.h"
#include "store/sqlite/migrations.h"
#include "store/sqlite/sqlite_backends.h"

namespace {

using store::CampDay;
using store::CampRecord;

// Gives each test its own database file with two users, so camps left by one test cannot block an
// opening in another.
class CampStore : public ::testing::Test {
  protected:
    // Declared before the pool because the pool's initializer needs the path. Members are
    // destroyed in reverse order, so the pool goes before the directory.
    service_test::TempDir dir;
    std::shared_ptr<store::sqlite::ConnectionPool> pool =
        std::make_shared<store::sqlite::ConnectionPool>(dir.path() / "camp.db");
    std::unique_ptr<store::CampStore> camps;

    // The migrations have to run first, as they create the tables that the insert and the camp
    // store use.
    void SetUp() override {
        auto db = pool->acquire();
        store::sqlite::migrate(*db);
        db->exec("INSERT INTO users (id, openid, userid, login_name, password_hash, nickname, avatar_url, "
                 "slogan, stocks, created_at) VALUES (1, 'o1', 'k_1', 'a', '', '', '', '', '[]', 0), "
                 "(2, 'o2', 'k_2', 'b', '', '', '', '', '[]', 0)");
        camps = store::sqlite::make_camp_store(pool);
    }
    // The second argument is the earliest start still counted as live. On 20250108 it is 20250102,
    // later than a start of 20250101, so that camp has run out.
    store::CampStore::Opening open(const std::string& id, std::int64_t user, int start, int today) {
        return camps->open_camp({id, user, start, "", "", start}, today - 6);
    }
    // Each day is issued before it is submitted, since submit_day refuses a day that was not
    // issued. A failed ASSERT leaves only this helper, not the calling test.
    void finish_all_days(const std::string& id) {
        for (int day = 1; day <= 7; ++day) {
            camps->issue_day(id, {day, "recognition", "[]", "", 0, 0});
            ASSERT_TRUE(camps->submit_day(id, day, "{}", 10, 1));
        }
    }
};

TEST_F(CampStore, OneLiveCampPerUser) {
    EXPECT_TRUE(open("c1", 1, 20250101, 20250101).created);
    const auto second = open("c2", 1, 20250103, 20250103);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.session_id, "c1");
    EXPECT_TRUE(open("c3", 2, 20250103, 20250103).created);         // someone else
    EXPECT_TRUE(open("c4", 1, 20250108, 20250108).created);         // c1 ran out
    EXPECT_FALSE(camps->find_camp("c2"));
    // By date c4 would still be live on 20250109, so only its seven scored days can free the user
    // for c5.
    finish_all_days("c4");
    EXPECT_TRUE(open("c5", 1, 20250109, 20250109).created);         // c4 completed
    const auto mine = camps->camps_of(1);
    // These are c1, c4 and c5: the refused c2 left no row, and c3 belongs to the other user.
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine.front().session_id, "c5");
}

TEST_F(CampStore, DaysAreIssuedOnceAndScoredOnce) {
    ASSERT_TRUE(open("c1", 1, 20250101, 20250101).created);
    camps->save_analysis("c1", R"({"userLevel":"expert"})", "[]");
    EXPECT_EQ(camps->find_camp("c1")->baseline, R"({"userLevel":"expert"})");
    // issue_day returns what is stored, not what was passed in. The second call therefore yields
    // the first segments, and a repeated request cannot swap the day's exercises.
    const auto first = camps->issue_day("c1", {1, "recognition", "[1]", "", 0, 0});
    const auto again = camps->issue_day("c1", {1, "trading", "[2]", "", 0, 0});
    EXPECT_EQ(first.segments, "[1]");
    EXPECT_EQ(again.segments, "[1]");
    EXPECT_FALSE(camps->submit_day("c1", 2, "{}", 50, 1));  // never issued
    EXPECT_TRUE(camps->submit_day("c1", 1, R"({"score":70})", 70, 1));
    // A day takes one score, so a better second attempt is turned down and the stored 70 stays.
    EXPECT_FALSE(camps->submit_day("c1", 1, R"({"score":110})", 110, 2));
    const auto days = camps->days("c1");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].score, 70);
    EXPECT_EQ(days[0].scored, R"({"score":70})");
}

}  // namespace
