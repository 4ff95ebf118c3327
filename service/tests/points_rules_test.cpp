// Sign-in days in China time, invite binding and settlement, on the store itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/dates.h"
#include "ledger/invites.h"
#include "ledger/ledger.h"
#include "ledger/point_rules.h"
#include "ledger/sign_in.h"
#include "service_process.h"
#include "store/store.h"

namespace service_test {
namespace {

using ledger::BindVerdict;
using ledger::Outcome;

// 2026-03-01 00:00:00 in China is 2026-02-28 16:00:00 UTC.
constexpr std::int64_t kChinaMidnight = 1772294400;

// A day in China starts at 16:00 UTC of the day before. The test moves the process's own time zone
// around, on both sides of China's, to show that the result does not depend on it. tzset makes the
// C library take up each new TZ value.
TEST(ChinaDays, TheDayTurnsAtMidnightInChinaWhateverTheMachinesZone) {
    for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai", "Pacific/Kiritimati"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Dates are whole numbers written year, month, day, so one second takes 20260228 to
        // 20260301.
        EXPECT_EQ(core::china_date_of(kChinaMidnight - 1), 20260228) << zone;
        EXPECT_EQ(core::china_date_of(kChinaMidnight), 20260301) << zone;
        EXPECT_EQ(core::china_clock_text(kChinaMidnight - 1), "23:59:59") << zone;
        // 3723 seconds are 1 hour, 2 minutes and 3 seconds.
        EXPECT_EQ(core::china_clock_text(kChinaMidnight + 3723), "01:02:03") << zone;
    }
    ::unsetenv("TZ");
    ::tzset();
}

// The rule is a plain function of facts, tested here without a store. In order, the facts are the
// code's owner (none if the code names nobody), the user who binds, that user's present inviter,
// whether they have trained, and whether they hold points.
TEST(InviteRules, BindingIsForNewUsersWithOneInviterFirstComeAndNeverOneself) {
    struct Case {
        const char* what;
        ledger::BindFacts facts;
        BindVerdict verdict;
    };
    // The order of the checks shows where several facts hold at once. One's own code wins over an
    // existing binding, and an existing binding to the same inviter wins over having trained or
    // holding points, so a repeated call keeps its answer.
    const Case cases[] = {
        {"a new user and a friend's code", {2, 1, std::nullopt, false, false}, BindVerdict::bound},
        {"a code naming nobody",
         {std::nullopt, 1, std::nullopt, false, false},
         BindVerdict::unknown_code},
        {"one's own code", {1, 1, std::nullopt, false, false}, BindVerdict::own_code},
        {"one's own code when bound", {1, 1, 2, false, false}, BindVerdict::own_code},
        {"the same inviter again", {2, 1, 2, false, false}, BindVerdict::already_bound},
        {"the same inviter after training", {2, 1, 2, true, true}, BindVerdict::already_bound},
        {"another inviter came first", {3, 1, 2, false, false}, BindVerdict::bound_elsewhere},
        {"a user who has trained", {2, 1, std::nullopt, true, false}, BindVerdict::old_user},
        {"a user who holds points", {2, 1, std::nullopt, false, true}, BindVerdict::old_user},
    };
    for (const auto& c : cases) EXPECT_EQ(ledger::judge_binding(c.facts), c.verdict) << c.what;
}

// Works on a real SQLite file in a fresh directory, without the HTTP service. The two references
// point into the store, so it has to be declared before them and after the directory.
class PointsStore : public ::testing::Test {
  protected:
    TempDir dir;
    store::Store store = store::open_sqlite_store(dir.path() / "service.db");
    ledger::Ledger& points = *store.ledger;
    ledger::Invites& invites = *store.invites;

    // The result is dereferenced unchecked, so each test gives its users different names.
    store::UserRecord user(const std::string& name) {
        return *store.accounts->create_account({"o" + name, name, "hash", name, "", "", "[]", 0});
    }
    // Only stores the training. At this level nothing settles by itself: a test has to call
    // settle() afterwards.
    void train(std::int64_t user_id, const std::string& session_id) {
        store.records->append_result(user_id, {"20260301", session_id, "{}"});
    }
};

TEST_F(PointsStore, SignInPaysOncePerChinaDay) {
    const auto alice = user("alice").id;
    // One minute before midnight, so this and the next sign-in fall on the last day of February.
    EXPECT_FALSE(ledger::signed_in_on_day_of(points, alice, kChinaMidnight - 60));
    EXPECT_EQ(ledger::sign_in(points, alice, kChinaMidnight - 60), Outcome::posted);
    // 59 seconds later is still the same China day, so nothing more is paid.
    EXPECT_EQ(ledger::sign_in(points, alice, kChinaMidnight - 1), Outcome::already_posted);
    EXPECT_TRUE(ledger::signed_in_on_day_of(points, alice, kChinaMidnight - 1));
    // At midnight the new day starts unsigned, one second after the previous check said signed.
    EXPECT_FALSE(ledger::signed_in_on_day_of(points, alice, kChinaMidnight));
    EXPECT_EQ(ledger::sign_in(points, alice, kChinaMidnight), Outcome::posted);
    // Two days paid out of three attempts.
    EXPECT_EQ(points.balance(alice), 2 * ledger::kSignInPoints);
}

TEST_F(PointsStore, AnInviteSettlesOnceOnTheInviteesFirstTraining) {
    const auto inviter = user("inviter");
    const auto friend_ = user("friend");
    EXPECT_EQ(invites.bind(friend_.id, inviter.userid, "link", 100), BindVerdict::bound);
    // Being bound is not enough: settle() pays nothing until the invitee has a training on record.
    EXPECT_FALSE(invites.settle(friend_.id, 200));  // not trained yet
    EXPECT_EQ(points.balance(inviter.id), 0);

    train(friend_.id, "1772294400-aaaaa");
    EXPECT_TRUE(invites.settle(friend_.id, 300));
    train(friend_.id, "1772294400-bbbbb");
    // The second training finds the invite already settled, so settle() returns false and the
    // balances stay at one reward each.
    EXPECT_FALSE(invites.settle(friend_.id, 400));
    EXPECT_EQ(points.balance(inviter.id), ledger::kInviterReward);
    EXPECT_EQ(points.balance(friend_.id), ledger::kInviteeReward);

    const auto summary = invites.summary(inviter.id);
    EXPECT_EQ(summary.invited, 1);
    EXPECT_EQ(summary.settled, 1);
    ASSERT_EQ(summary.friends.size(), 1u);
    EXPECT_EQ(summary.friends[0].nickname, "friend");
    // The time kept is that of the binding, 100, and not that of the settlement, 300.
    EXPECT_EQ(summary.friends[0].created_at, 100);
    // Settled and holding points, the friend stays bound to the same inviter and no other.
    EXPECT_EQ(invites.bind(friend_.id, inviter.userid, "card", 500), BindVerdict::already_bound);
    // The friend now has trainings and points too, yet the existing binding decides the answer,
    // not the old-user rule.
    EXPECT_EQ(invites.bind(friend_.id, user("other").userid, "card", 500),
              BindVerdict::bound_elsewhere);
}

// One user has a training but no points, the other has points but no training, so each reason is
// shown to be enough without the other.
TEST_F(PointsStore, BindingLooksAtWhatTheServiceHolds) {
    const auto inviter = user("inviter");
    const auto trained = user("trained");
    const auto signed_in = user("signed");
    train(trained.id, "1772294400-aaaaa");
    ASSERT_EQ(ledger::sign_in(points, signed_in.id, 100), Outcome::posted);
    EXPECT_EQ(invites.bind(trained.id, inviter.userid, "manual", 1), BindVerdict::old_user);
    EXPECT_EQ(invites.bind(signed_in.id, inviter.userid, "manual", 1), BindVerdict::old_user);
    // The inviter has neither trained nor earned, so only the code itself can be the reason here
    // and in the next line.
    EXPECT_EQ(invites.bind(inviter.id, inviter.userid, "manual", 1), BindVerdict::own_code);
    EXPECT_EQ(invites.bind(inviter.id, "k_nobody", "manual", 1), BindVerdict::unknown_code);
    EXPECT_EQ(invites.summary(inviter.id).invited, 0);
}

// Six threads offer six different codes for the same new user, and the store has to let exactly
// one of them win.
TEST_F(PointsStore, ConcurrentBindsOfOneInviteeKeepTheFirst) {
    const auto friend_ = user("friend");
    // The inviters are created before the first thread starts, so only the binds compete.
    std::vector<store::UserRecord> inviters;
    for (int i = 0; i < 6; ++i) inviters.push_back(user("inviter" + std::to_string(i)));
    std::vector<std::thread> threads;
    std::atomic<int> bound{0};
    for (const auto& inviter : inviters) {
        // The code is copied into the thread because the loop variable is gone or changed by the
        // time the thread runs. The rest is taken by reference, which holds because the threads
        // are joined before those objects end.
        threads.emplace_back([&, code = inviter.userid] {
            if (invites.bind(friend_.id, code, "link", 1) == BindVerdict::bound) ++bound;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(bound.load(), 1);
    std::int64_t total = 0;
    // The stored bindings are counted as well, so a second one could not hide behind a correct
    // answer.
    for (const auto& inviter : inviters) total += invites.summary(inviter.id).invited;
    EXPECT_EQ(total, 1);
}

}  // namespace
}  // namespace service_test
