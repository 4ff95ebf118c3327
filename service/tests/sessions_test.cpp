// Session tokens in the store: they end when they expire or are revoked.
#include <gtest/gtest.h>

#include "service_process.h"
#include "store/store.h"
#include "store_fixture.h"

namespace service_test {
namespace {

using Sessions = StoreTest;

TEST_F(Sessions, AnExpiredTokenNamesNobody) {
    const auto alice = user_of("alice");
    store.accounts->save_session("token-a", alice, 1000, 2000);
    // The token was saved at 1000 to end at 2000. The end itself is excluded: 1999 still names the
    // user and 2000 no longer does.
    EXPECT_TRUE(store.accounts->find_session_user("token-a", 1999));
    EXPECT_FALSE(store.accounts->find_session_user("token-a", 2000));
    EXPECT_FALSE(store.accounts->find_session_user("token-a", 5000));
}

TEST_F(Sessions, RevokingEndsOneTokenOrEveryTokenOfAUser) {
    const auto alice = user_of("alice");
    const auto bob = user_of("bob");
    // All tokens here end at 9000 and are looked up at time 1, so a lookup that finds nobody can
    // only be due to a revocation.
    for (const char* token : {"a1", "a2", "a3"})
        store.accounts->save_session(token, alice, 0, 9000);
    store.accounts->save_session("b1", bob, 0, 9000);
    store.accounts->revoke_session("a1");
    EXPECT_FALSE(store.accounts->find_session_user("a1", 1));
    // Revoking one token leaves the user's others working.
    EXPECT_TRUE(store.accounts->find_session_user("a2", 1));
    store.accounts->revoke_user_sessions(alice);
    EXPECT_FALSE(store.accounts->find_session_user("a2", 1));
    EXPECT_FALSE(store.accounts->find_session_user("a3", 1));
    // Bob's token still leads to Bob, so the revocation went by user and did not empty the table.
    EXPECT_EQ(store.accounts->find_session_user("b1", 1)->openid, "obob");
}

}  // namespace
}  // namespace service_test
