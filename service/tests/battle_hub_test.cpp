// The battle sockets' hub driven frame by frame with a clock the test sets: two players matched
// on "/math", their "/pk" sockets, and the service's own timers (Hub::tick, which the service runs
// on its io_context every half second): a silent page, a dropped socket, normal ends.
#include <gtest/gtest.h>

#include <memory>

#include "battle_window_fixture.h"
#include "realtime/hub.h"

namespace {

using namespace realtime;
using nlohmann::json;

// A socket as the hub sees it: the frames it was sent, and whether the hub closed it.
struct FakePeer : Peer {
    std::vector<json> frames;
    bool closed = false;
    void send(std::string text) override { frames.push_back(json::parse(text)); }
    void close() override { closed = true; }

    std::vector<json> of(const std::string& type) const {
        std::vector<json> found;
        for (const auto& frame : frames)
            if (frame["type"] == type) found.push_back(frame);
        return found;
    }
};

constexpr Millis kGrace = 20'000;
// The small window's 4 bars after the later join: 2.5 s + 4 × 3 s + 30 s.
constexpr Millis kPlayMs = 44'500;

struct Battle {
    Millis clock = 1'000'000;
    std::vector<store::BattleResult> saved;
    Hub hub{HubSettings{10'000, kGrace, 30 * 60'000}, [this] { return clock; },
            [] { return std::optional(service_test::small_window()); },
            [this](const store::BattleResult& result) { saved.push_back(result); }};
    std::shared_ptr<FakePeer> alice = std::make_shared<FakePeer>();
    std::shared_ptr<FakePeer> bob = std::make_shared<FakePeer>();
    ConnectionId alice_pk = 0;
    ConnectionId bob_pk = 0;

    // Matched and both ready, then both battle pages joined at the current time.
    Battle() {
        const auto alice_math = hub.open(Endpoint::math, "alice", "", std::make_shared<FakePeer>());
        const auto bob_math = hub.open(Endpoint::math, "bob", "", std::make_shared<FakePeer>());
        hub.frame(alice_math, R"({"action":"join","openid":"alice"})");
        hub.frame(bob_math, R"({"action":"join","openid":"bob"})");
        hub.frame(alice_math, R"({"action":"start","openid":"alice"})");
        hub.frame(bob_math, R"({"action":"start","openid":"bob"})");
        hub.closed(alice_math);
        hub.closed(bob_math);
        alice_pk = hub.open(Endpoint::pk, "alice", "bob", alice);
        bob_pk = hub.open(Endpoint::pk, "bob", "alice", bob);
        hub.frame(alice_pk, R"({"type":"join","openid":"alice","opponentOpenid":"bob"})");
        hub.frame(bob_pk, R"({"type":"join","openid":"bob","opponentOpenid":"alice"})");
    }

    void end(ConnectionId connection, const std::string& own, const std::string& other) {
        hub.frame(connection, json{{"type", "end"},
                                   {"openid", own},
                                   {"opponentOpenid", other},
                                   {"pend", {{"other", ""}, {"totalReturnRate", 0}}}}
                                  .dump());
    }
    void wait_until(Millis when) {
        clock = when;
        hub.tick();
    }
};

TEST(BattleHub, MatchedPlayersGetTheSameBattle) {
    Battle b;
    ASSERT_EQ(b.alice->of("initialState").size(), 1u);
    ASSERT_EQ(b.bob->of("initialState").size(), 1u);
    EXPECT_EQ(b.alice->of("initialState")[0]["stockInfo"], b.bob->of("initialState")[0]["stockInfo"]);
}

TEST(BattleHub, ASilentPageLosesAtTheDeadlineAndTheWaitingPlayerHearsTheVerdict) {
    Battle b;
    const Millis joined = b.clock;
    b.hub.frame(b.bob_pk, R"({"type":"action","action":"buy","newIndex":1,"sender":"bob","opponentOpenid":"alice"})");
    b.clock += 40'000;
    b.end(b.alice_pk, "alice", "bob");
    b.wait_until(joined + kPlayMs - 1);
    EXPECT_TRUE(b.alice->of("end").empty());  // still waiting for bob
    EXPECT_TRUE(b.saved.empty());
    b.wait_until(joined + kPlayMs);
    ASSERT_EQ(b.alice->of("end").size(), 1u);
    EXPECT_EQ(b.alice->of("end")[0]["result"], "胜");
    EXPECT_EQ(b.alice->of("end")[0]["other"], "对手退出");
    ASSERT_EQ(b.bob->of("end").size(), 1u);
    EXPECT_EQ(b.bob->of("end")[0]["result"], "输");
    EXPECT_TRUE(b.bob->closed);
    EXPECT_FALSE(b.alice->closed);
    ASSERT_EQ(b.saved.size(), 1u);
    EXPECT_EQ(b.saved[0].winner_openid, "alice");
    EXPECT_TRUE(b.saved[0].user2_quit);
    // Time goes on: nothing more is decided or stored.
    b.wait_until(joined + kPlayMs + 60'000);
    EXPECT_EQ(b.alice->of("end").size(), 1u);
    EXPECT_EQ(b.saved.size(), 1u);
}

TEST(BattleHub, BothEndingNormallyGivesOneVerdictAndTheDeadlineAddsNone) {
    Battle b;
    const Millis joined = b.clock;
    b.clock += 14'500;
    b.end(b.alice_pk, "alice", "bob");
    b.end(b.bob_pk, "bob", "alice");
    b.end(b.bob_pk, "bob", "alice");  // a repeated "end" decides nothing again
    ASSERT_EQ(b.saved.size(), 1u);
    EXPECT_EQ(b.alice->of("end").size(), 1u);
    EXPECT_EQ(b.bob->of("end").size(), 1u);
    b.wait_until(joined + kPlayMs + 1);
    EXPECT_EQ(b.saved.size(), 1u);
    EXPECT_EQ(b.alice->of("end").size(), 1u);
    EXPECT_EQ(b.bob->of("end").size(), 1u);
    EXPECT_FALSE(b.alice->closed || b.bob->closed);
}

// The socket session reports a connection gone when its pings go unanswered or the TCP
// connection breaks, with or without a closing handshake.
TEST(BattleHub, ASocketDroppedMidBattleLosesAfterTheGrace) {
    Battle b;
    b.clock += 10'000;
    b.hub.closed(b.bob_pk);
    b.wait_until(b.clock + kGrace - 1);
    EXPECT_TRUE(b.alice->of("end").empty());
    b.wait_until(b.clock + 1);
    ASSERT_EQ(b.alice->of("end").size(), 1u);  // heard at once; alice plays on
    EXPECT_EQ(b.alice->of("end")[0]["other"], "对手退出");
    EXPECT_TRUE(b.saved.empty());
    b.end(b.alice_pk, "alice", "bob");
    ASSERT_EQ(b.alice->of("end").size(), 2u);  // the second "end" after her own
    EXPECT_EQ(b.alice->of("end")[1]["result"], "胜");
    ASSERT_EQ(b.saved.size(), 1u);
    EXPECT_EQ(b.saved[0].winner_openid, "alice");
    EXPECT_TRUE(b.bob->of("end").empty());
}

TEST(BattleHub, APlayerLeftAloneWhoFallsSilentStillWins) {
    Battle b;
    const Millis joined = b.clock;
    b.hub.closed(b.bob_pk);
    b.wait_until(b.clock + kGrace);
    b.wait_until(joined + kPlayMs);
    ASSERT_EQ(b.saved.size(), 1u);
    EXPECT_EQ(b.saved[0].winner_openid, "alice");  // bob left first
    EXPECT_EQ(b.alice->of("end").back()["result"], "胜");
    EXPECT_TRUE(b.alice->closed);
}

}  // namespace
