// Failed sign-ins earn waits per account and per address, capped so the real user is not kept
// out for long.
#include <gtest/gtest.h>

#include "auth/login_throttle.h"

namespace service_test {
namespace {

// Feeds a throttle failed sign-ins at chosen times and reads back how many seconds a name and
// address must wait. Names and addresses are counted separately, so each test varies one and holds
// the other still. Here the first five failures cost nothing, then waits run 15, 30, 60 and 120
// and stay there. Reading as "ALICE" shows that letter case does not split an account's count.
TEST(LoginThrottle, AFewFailuresAreFreeThenEachDoublesTheAccountsWaitUpToItsCap) {
    auth::LoginThrottle throttle;
    const std::int64_t t = 1000;
    std::vector<std::int64_t> waits;
    for (int i = 0; i < 10; ++i) {
        throttle.failed("alice", "10.0.0." + std::to_string(i), t);  // a new address each time
        waits.push_back(throttle.wait_seconds("ALICE", "10.0.0.99", t));
    }
    EXPECT_EQ(waits, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 15, 30, 60, 120, 120}));
    EXPECT_EQ(throttle.wait_seconds("alice", "10.0.0.99", t + 120), 0) << "the cap is short";
    EXPECT_EQ(throttle.wait_seconds("bob", "10.0.0.99", t), 0) << "other accounts are free";
}

TEST(LoginThrottle, AnAddressGuessingManyNamesIsBlockedForLonger) {
    auth::LoginThrottle throttle;
    const std::int64_t t = 1000;
    // One failure per name keeps each account inside its free allowance, so the wait found can
    // only come from the address.
    for (int i = 0; i < 30; ++i) throttle.failed("user" + std::to_string(i), "10.0.0.1", t);
    EXPECT_GE(throttle.wait_seconds("fresh", "10.0.0.1", t), 5 * 60 - 1);
    EXPECT_EQ(throttle.wait_seconds("fresh", "10.0.0.1", t + 5 * 60), 0) << "nor for long";
    EXPECT_EQ(throttle.wait_seconds("fresh", "10.0.0.2", t), 0);
}

TEST(LoginThrottle, ARightPasswordClearsTheAccountAndOldFailuresAreForgotten) {
    auth::LoginThrottle throttle;
    for (int i = 0; i < 6; ++i) throttle.failed("alice", "10.0.0.1", 1000);
    EXPECT_GT(throttle.wait_seconds("alice", "10.0.0.2", 1000), 0);
    throttle.succeeded("alice");
    EXPECT_EQ(throttle.wait_seconds("alice", "10.0.0.2", 1000), 0);

    // Five failures are still free. A sixth would earn 15 seconds if the old ones counted, but 16
    // minutes later it stands alone.
    for (int i = 0; i < 5; ++i) throttle.failed("carol", "10.0.0.3", 1000);
    throttle.failed("carol", "10.0.0.3", 1000 + 16 * 60);
    EXPECT_EQ(throttle.wait_seconds("carol", "10.0.0.4", 1000 + 16 * 60), 0);
}

}  // namespace
}  // namespace service_test
