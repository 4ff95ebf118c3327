// Quick matching, bots and invitations on the matching socket, with the time set by the test.
#include <gtest/gtest.h>

#include "realtime/matching.h"

namespace {

using namespace realtime;
using nlohmann::json;

// Drives the matchmaker directly with invented connection numbers and times in milliseconds, so no
// socket or real waiting is involved. Calls add outgoing frames to a shared outbox, and the tests
// read what each connection was sent. Pairs that are ready to play are collected separately with
// take_ready. Time moves only through the values passed in, and tick is what makes waits and
// invitations run out.
constexpr Millis kMinute = 60'000;

struct Harness {
    // A lone player waits 10 seconds for a bot and an invitation lives 30 minutes. The bot's name
    // is fixed so that tests can compare it.
    Matchmaker matchmaker{MatchSettings{10'000, 30 * kMinute}, [] { return std::string("bot_5"); }};
    Outbox out;

    // The outbox is never emptied during a test, so the result is the connection's whole history
    // in sending order: the first entry is the oldest frame and the last is the newest.
    std::vector<json> to(ConnectionId id) const {
        std::vector<json> frames;
        for (const auto& m : out) {
            if (m.to == id) frames.push_back(m.frame);
        }
        return frames;
    }
    std::vector<std::string> types_to(ConnectionId id) const {
        std::vector<std::string> types;
        for (const auto& f : to(id)) types.push_back(f["type"]);
        return types;
    }
};

TEST(QuickMatching, PairsTwoWaitingPlayersAndReadiesThemOnBothStarts) {
    Harness h;
    h.matchmaker.join(1, "alice", 0, h.out);
    EXPECT_TRUE(h.out.empty());
    h.matchmaker.join(2, "bob", 1000, h.out);
    const json match = {{"user1_openid", "alice"}, {"user2_openid", "bob"}};
    EXPECT_EQ(h.to(1).at(0)["match"], match);
    EXPECT_EQ(h.to(2).at(0)["match"], match);
    h.matchmaker.start(1, h.out);
    EXPECT_EQ(h.to(2).back(), (json{{"type", "start"}, {"opponent_openid", "alice"}}));
    // One start is passed on to the opponent but does not make the pair ready; the second start
    // does.
    EXPECT_TRUE(h.matchmaker.take_ready().empty());
    h.matchmaker.start(2, h.out);
    const auto ready = h.matchmaker.take_ready();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].user1, "alice");
    EXPECT_EQ(ready[0].user2, "bob");
}

TEST(QuickMatching, GivesAPlayerLeftAloneABotThatStartsOnItsOwn) {
    Harness h;
    h.matchmaker.join(1, "alice", 0, h.out);
    h.matchmaker.tick(9'999, h.out);
    EXPECT_TRUE(h.out.empty());
    h.matchmaker.tick(10'000, h.out);
    // The bot's match and its start arrive in the same tick, so the player's own start is enough
    // to make the pair ready.
    EXPECT_EQ(h.types_to(1), (std::vector<std::string>{"match", "start"}));
    EXPECT_EQ(h.to(1)[1]["opponent_openid"], "bot_5");
    h.matchmaker.start(1, h.out);
    const auto ready = h.matchmaker.take_ready();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].user2, "bot_5");
}

TEST(QuickMatching, NeverPairsAUserWithItselfAndForgetsThoseWhoLeave) {
    Harness h;
    h.matchmaker.join(1, "alice", 0, h.out);
    h.matchmaker.join(2, "alice", 0, h.out);  // a second connection takes over
    EXPECT_TRUE(h.out.empty());
    // Connection 2 now holds alice's place, so its leaving must remove her altogether. If
    // connection 1 were still queued, bob would be paired with her on the next line.
    h.matchmaker.leave(2);
    h.matchmaker.join(3, "bob", 0, h.out);
    EXPECT_TRUE(h.out.empty());  // alice left: bob waits
    h.matchmaker.start(3, h.out);  // unmatched start: nothing
    EXPECT_TRUE(h.matchmaker.take_ready().empty());
}

// The boolean passed to join_invite says whether the caller claims to be the host. The guest's
// arrival is announced to the watching host, but the match goes out only once the host has joined
// too, and then to both sides.
TEST(Invitations, PairTheHostWithOneGuestOnce) {
    Harness h;
    const auto code = h.matchmaker.create_invitation("host", 0);
    EXPECT_GE(code.size(), 14u);
    EXPECT_NE(code, h.matchmaker.create_invitation("other", 0));
    h.matchmaker.watch_invite(1, "host", code, 0, h.out);
    h.matchmaker.join_invite(2, "guest", code, false, kMinute, h.out);
    EXPECT_EQ(h.to(1).back(), (json{{"type", "invitee_joined"}, {"openid", "guest"}}));
    h.matchmaker.join_invite(3, "host", code, true, kMinute, h.out);
    EXPECT_EQ(h.types_to(3), (std::vector<std::string>{"match"}));
    EXPECT_EQ(h.to(2).back()["match"]["user2_openid"], "guest");
    // Used once: a later guest finds it gone.
    h.matchmaker.join_invite(4, "late", code, false, kMinute, h.out);
    EXPECT_EQ(h.types_to(4), (std::vector<std::string>{"invite_expired"}));
}

// Hosting is decided by who created the code, not by the flag. An intruder who claims it, or tries
// to watch, gets no frame and takes no seat, so the real guest can still join.
TEST(Invitations, AreTheHostsOwn) {
    Harness h;
    const auto code = h.matchmaker.create_invitation("host", 0);
    h.matchmaker.join_invite(1, "intruder", code, true, 0, h.out);  // claims to host
    h.matchmaker.watch_invite(2, "intruder", code, 0, h.out);
    h.matchmaker.join_invite(3, "guest", code, false, 0, h.out);
    EXPECT_TRUE(h.to(1).empty());
    EXPECT_TRUE(h.to(2).empty());
    h.matchmaker.join_invite(4, "second", code, false, 0, h.out);  // the seat is taken
    EXPECT_EQ(h.types_to(4), (std::vector<std::string>{"invite_expired"}));
    h.matchmaker.join_invite(5, "nobody", "made-up-code", false, 0, h.out);
    // A code that was never issued gets the same answer as a seat already taken.
    EXPECT_EQ(h.types_to(5), (std::vector<std::string>{"invite_expired"}));
}

// Life is counted from creation, not from the host's joining a minute later: nothing is sent at
// 1,799,999 ms, and everything ends at 1,800,000.
TEST(Invitations, ExpireAfterThirtyMinutesForEveryoneWaitingOnThem) {
    Harness h;
    const auto code = h.matchmaker.create_invitation("host", 0);
    h.matchmaker.watch_invite(1, "host", code, 0, h.out);
    h.matchmaker.join_invite(2, "host", code, true, kMinute, h.out);
    h.matchmaker.tick(30 * kMinute - 1, h.out);
    EXPECT_TRUE(h.out.empty());
    h.matchmaker.tick(30 * kMinute, h.out);
    EXPECT_EQ(h.types_to(1), (std::vector<std::string>{"invite_expired"}));
    // The same host waits on two connections, one watching and one joined, and both must be told.
    EXPECT_EQ(h.types_to(2), (std::vector<std::string>{"invite_expired"}));
    h.matchmaker.join_invite(3, "guest", code, false, 30 * kMinute, h.out);
    EXPECT_EQ(h.types_to(3), (std::vector<std::string>{"invite_expired"}));
}

}  // namespace
