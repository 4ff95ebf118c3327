// The points ledger: idempotent on each entry's reference, no overdraft, entries and the change
// they pay for commit together.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ledger/ledger.h"
#include "service_process.h"
#include "store/sqlite/database.h"
#include "store/store.h"
#include "store_fixture.h"

namespace service_test {
namespace {

using ledger::NewEntry;
using ledger::Outcome;

class Ledger : public LedgerTest {
  protected:
    static NewEntry entry(std::int64_t user, std::string type, std::int64_t points,
                          std::string reference) {
        return {user, std::move(type), points, "test", std::move(reference), 1000};
    }
};

TEST_F(Ledger, AReferenceIsPaidOncePerUser) {
    EXPECT_EQ(points.post(entry(alice, "sign", 10, "sign:20260101")), Outcome::posted);
    EXPECT_EQ(points.post(entry(alice, "sign", 10, "sign:20260101")), Outcome::already_posted);
    EXPECT_EQ(points.post(entry(bob, "sign", 10, "sign:20260101")), Outcome::posted);
    EXPECT_EQ(points.post(entry(alice, "sign", 10, "sign:20260102")), Outcome::posted);
    EXPECT_EQ(points.balance(alice), 20);
    EXPECT_EQ(points.balance(bob), 10);
    EXPECT_TRUE(points.has_entry(alice, "sign:20260102"));
    EXPECT_FALSE(points.has_entry(bob, "sign:20260102"));
}

TEST_F(Ledger, SpendingBeyondTheBalanceIsRefusedAndWritesNothing) {
    ASSERT_EQ(points.post(entry(alice, "earned", 30, "e1")), Outcome::posted);
    EXPECT_EQ(points.post(entry(alice, "spent", -31, "s1")), Outcome::overdraft);
    EXPECT_EQ(points.balance(alice), 30);
    EXPECT_EQ(points.post(entry(alice, "spent", -30, "s1")), Outcome::posted);
    EXPECT_EQ(points.balance(alice), 0);
    EXPECT_EQ(points.post(entry(bob, "spent", -1, "s1")), Outcome::overdraft);
    EXPECT_EQ(points.entries(bob).size(), 0u);
}

TEST_F(Ledger, InvalidEntriesAreRefused) {
    struct Case {
        const char* why;
        NewEntry entry;
    };
    const Case cases[] = {
        {"zero", entry(alice, "earned", 0, "r")},
        {"huge", entry(alice, "earned", ledger::kMaxPoints + 1, "r")},
        {"hugely negative", entry(alice, "spent", -ledger::kMaxPoints - 1, "r")},
        {"negative earning", entry(alice, "earned", -5, "r")},
        {"positive spending", entry(alice, "spent", 5, "r")},
        {"positive gift out", entry(alice, "gift_out", 5, "r")},
        {"unknown type", entry(alice, "bonus", 5, "r")},
        {"no reference", entry(alice, "earned", 5, "")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ledger::entry_problem(c.entry)) << c.why;
        EXPECT_EQ(points.post(c.entry), Outcome::invalid) << c.why;
    }
    EXPECT_FALSE(ledger::entry_problem(entry(alice, "gift_in", 5, "r")));
    EXPECT_EQ(points.post({entry(alice, "earned", 5, "same"), entry(alice, "earned", 5, "same")}),
              Outcome::invalid);
    EXPECT_TRUE(points.entries(alice).empty());
}

TEST_F(Ledger, AllEntriesOfAPostCommitTogether) {
    ASSERT_EQ(points.post(entry(alice, "earned", 40, "e1")), Outcome::posted);
    const std::vector<NewEntry> gift = {entry(alice, "gift_out", -50, "gift:1"),
                                        entry(bob, "gift_in", 50, "gift:1")};
    EXPECT_EQ(points.post(gift), Outcome::overdraft);
    EXPECT_EQ(points.balance(bob), 0);
    ASSERT_EQ(points.post(entry(alice, "earned", 10, "e2")), Outcome::posted);
    EXPECT_EQ(points.post(gift), Outcome::posted);
    EXPECT_EQ(points.post(gift), Outcome::already_posted);
    EXPECT_EQ(points.balance(alice), 0);
    EXPECT_EQ(points.balance(bob), 50);
    // Spending and earning in one post: only the net must be covered.
    EXPECT_EQ(points.post({entry(bob, "spent", -60, "swap"), entry(bob, "earned", 20, "swap:in")}),
              Outcome::posted);
    EXPECT_EQ(points.balance(bob), 10);
}

TEST_F(Ledger, TheChangePaidForCommitsWithTheEntries) {
    auto mark = [](const char* value) {
        return [value](store::sqlite::Connection& db) {
            db.use("INSERT INTO meta (key, value) VALUES ('ledger_test', ?)")
                .bind(1, std::string_view(value))
                .run();
            return true;
        };
    };
    auto marks = [this] {
        auto db = store::sqlite::Connection(dir.path() / "service.db");
        auto row = db.use("SELECT COUNT(*) FROM meta WHERE key = 'ledger_test'");
        row.step();
        return row.int64(0);
    };
    EXPECT_EQ(points.post(entry(alice, "earned", 5, "a"), [](auto&) { return false; }),
              Outcome::declined);
    EXPECT_THROW(points.post(entry(alice, "earned", 5, "a"),
                             [](auto&) -> bool { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(points.balance(alice), 0);
    EXPECT_EQ(points.post(entry(alice, "spent", -5, "b"), mark("unpaid")), Outcome::overdraft);
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(points.post(entry(alice, "earned", 5, "a"), mark("paid")), Outcome::posted);
    EXPECT_EQ(points.post(entry(alice, "earned", 5, "a"), mark("again")), Outcome::already_posted);
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(points.balance(alice), 5);
}

TEST_F(Ledger, EntriesComeNewestFirstWithTotals) {
    ASSERT_EQ(points.post(entry(alice, "sign", 10, "1")), Outcome::posted);
    ASSERT_EQ(points.post(entry(alice, "earned", 100, "2")), Outcome::posted);
    ASSERT_EQ(points.post(entry(alice, "spent", -30, "3")), Outcome::posted);
    const auto list = points.entries(alice);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].reference, "3");
    EXPECT_EQ(list[0].points, -30);
    EXPECT_EQ(list[2].type, "sign");
    const auto stats = points.stats(alice);
    EXPECT_EQ(stats.total_earned, 110);
    EXPECT_EQ(stats.total_spent, 30);
    EXPECT_EQ(points.balance(alice), 80);
}

TEST_F(Ledger, ThreadsClaimingTheSameReferencePayOnce) {
    ASSERT_EQ(points.post(entry(bob, "earned", 50, "seed")), Outcome::posted);
    std::atomic<int> paid{0};
    std::atomic<int> spent{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (points.post(entry(alice, "earned", 10, "claim:reward")) == Outcome::posted) ++paid;
            // Eight spends of 10 against 50: five at most can pass.
            if (points.post(entry(bob, "spent", -10, "ticket:" + std::to_string(i))) ==
                Outcome::posted)
                ++spent;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(paid.load(), 1);
    EXPECT_EQ(points.balance(alice), 10);
    EXPECT_EQ(spent.load(), 5);
    EXPECT_EQ(points.balance(bob), 0);
}

}  // namespace
}  // namespace service_test
