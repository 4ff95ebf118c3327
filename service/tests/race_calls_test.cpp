// The race calls and the "/race" socket of the real service: rooms through their life over HTTP,
// only the host dissolves, and only members get into the waiting area.
#include <gtest/gtest.h>

#include "http_client.h"
#include "login_helper.h"
#include "service_process.h"
#include "socket_client.h"

namespace {

using namespace service_test;
using nlohmann::json;

// One service process and two users serve the whole suite, so rooms made in one test are still
// there in the next. The first test checks exact room counts and therefore has to run before
// another test leaves rooms behind. The helpers post JSON as a given user, or as nobody when the
// user is null.
class RaceCalls : public ::testing::Test {
  protected:
    // The order matters: the database needs the directory, and signing up needs the running
    // service. The stocks are generated and the day is fixed, so the races need no real market
    // data.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        service_ = new ServiceProcess(dir_->path() / "service.db",
                                      {"--demo-stocks", "20", "--demo-from", "20230101", "--today", "20250110"});
        alice_ = new SignedIn(sign_up(service_->port(), "alice"));
        bob_ = new SignedIn(sign_up(service_->port(), "bob"));
    }
    // The reverse order of the setup, so the service is gone before the directory with its
    // database.
    static void TearDownTestSuite() {
        delete bob_;
        delete alice_;
        delete service_;
        delete dir_;
    }

    // The body is taken by value so that the user's openid can be added to it. An openid already
    // there is left alone, which lets a test send somebody else's with this user's token. A null
    // user sends neither token nor openid.
    static json call(const std::string& path, const SignedIn* user, json body) {
        if (user && !body.contains("openid")) body["openid"] = user->openid;
        return post_json(service_->port(), path, body,
                         user ? user->token_header() : std::map<std::string, std::string>{})
            .json();
    }
    // Rooms are created, listed and cancelled through this address, while entries and refunds go
    // through the one in points_call(); the action field picks the operation in both.
    static json room_call(const SignedIn* user, json body) {
        return call("/news/race_room.php", user, std::move(body));
    }
    static json points_call(const SignedIn* user, json body) {
        return call("/signin/signin/race_points.php", user, std::move(body));
    }

    static inline TempDir* dir_ = nullptr;
    static inline ServiceProcess* service_ = nullptr;
    static inline SignedIn* alice_ = nullptr;
    static inline SignedIn* bob_ = nullptr;
};

TEST_F(RaceCalls, ARoomFromCreationToDissolution) {
    // The refusal names the field at fault, so a client can show which setting was wrong.
    const auto refused = room_call(alice_, {{"action", "create"}, {"duration_days", 30}});
    EXPECT_EQ(refused["code"], 1);
    EXPECT_EQ(refused["msg"], "参数不正确: duration_days");

    // Several settings are left out, empty or too high on purpose: the detail below shows the
    // default title in place of the empty one, and a fee rate of 10 where 99 was asked for.
    const auto created = room_call(alice_, {{"action", "create"}, {"title", ""}, {"type", 0},
                                            {"enter_type", 0}, {"entry_points", 0}, {"fee_rate", 99},
                                            {"pay_type", "free"}, {"max_players", 4}});
    ASSERT_EQ(created["code"], 0) << created.dump();
    const auto id = created["data"]["room_id"];
    const auto number = created["data"]["room_no"].get<std::string>();
    ASSERT_EQ(number.size(), 6u);

    // Anyone may look at a room without signing in, here by its six-digit number and later by its
    // id.
    const auto detail = room_call(nullptr, {{"action", "detail"}, {"room_no", number}});
    ASSERT_EQ(detail["code"], 0);
    EXPECT_EQ(detail["data"]["room"]["id"], id);
    EXPECT_EQ(detail["data"]["room"]["title"], "比赛房间");
    EXPECT_EQ(detail["data"]["room"]["fee_rate"], 10);
    ASSERT_EQ(detail["data"]["members"].size(), 1u);
    // The creator is already a member and holds the first seat, with no separate entry call.
    EXPECT_EQ(detail["data"]["members"][0]["seat_no"], 1);
    EXPECT_EQ(detail["data"]["members"][0]["openid"], alice_->openid);

    // Somebody else's openid with one's own token is refused.
    const auto forged = points_call(bob_, {{"action", "entry"}, {"room_id", id}, {"openid", alice_->openid}});
    // Bob's token cannot enter Alice into the room, so bob's own entry below is still his first.
    EXPECT_NE(forged["code"], 0);

    EXPECT_EQ(points_call(bob_, {{"action", "entry"}, {"room_id", id}})["code"], 0);
    EXPECT_EQ(points_call(bob_, {{"action", "entry"}, {"room_id", id}})["msg"], "你已报名本房间");
    const auto list = room_call(nullptr, {{"action", "list"}, {"scope", "open"}, {"limit", 20}, {"offset", 0}});
    EXPECT_EQ(list["data"]["counts"]["open"], 1);
    // Alice and Bob; the repeated entry was refused and added nobody.
    EXPECT_EQ(list["data"]["rooms"][0]["member_count"], 2);

    EXPECT_EQ(room_call(bob_, {{"action", "cancel"}, {"room_id", id}})["msg"], "只有房主可以解散房间");
    // Leaving works once. The second attempt finds no membership, so a refund cannot be asked for
    // twice.
    EXPECT_EQ(points_call(bob_, {{"action", "refund"}, {"room_id", id}})["code"], 0);
    EXPECT_EQ(points_call(bob_, {{"action", "refund"}, {"room_id", id}})["msg"], "你未报名本房间");
    EXPECT_EQ(room_call(alice_, {{"action", "cancel"}, {"room_id", id}})["code"], 0);

    const auto after = room_call(nullptr, {{"action", "detail"}, {"room_id", id}});
    EXPECT_EQ(after["data"]["room"]["status"], 4);
    const auto ended = room_call(nullptr, {{"action", "list"}, {"scope", "ended"}});
    // The dissolved room moves from one count to the other and is never in both.
    EXPECT_EQ(ended["data"]["counts"]["ended"], 1);
    EXPECT_EQ(ended["data"]["counts"]["open"], 0);
    const auto mine = room_call(bob_, {{"action", "my"}, {"limit", 20}, {"offset", 0}});
    ASSERT_EQ(mine["data"]["rooms"].size(), 1u);
    // Bob's own list still shows a room he has left, with nothing paid in it.
    EXPECT_EQ(mine["data"]["rooms"][0]["my_paid"], 0);
    EXPECT_EQ(room_call(nullptr, {{"action", "detail"}, {"room_id", 9999}})["msg"], "房间不存在");
}

TEST_F(RaceCalls, OnlyMembersGetIntoTheWaitingArea) {
    const auto created = room_call(alice_, {{"action", "create"}, {"type", 1}});
    ASSERT_EQ(created["code"], 0);
    // The id comes back as a number but is needed as text, both in the socket address and in the
    // frames.
    const auto id = std::to_string(created["data"]["room_id"].get<std::int64_t>());
    const auto target = [&](const SignedIn& user) {
        return "/race?token=" + user.token + "&openid=" + user.openid + "&room_id=" + id;
    };
    // Bob's token is valid and matches his openid, so his socket opens. Not being a member comes
    // out only when he asks to join, as a raceTimeout frame with the reason.
    SocketClient stranger(service_->port(), target(*bob_));
    ASSERT_TRUE(stranger.open());
    stranger.send({{"type", "joinRace"}, {"room_id", id}, {"openid", bob_->openid}});
    const auto timeout = stranger.next_of("raceTimeout");
    ASSERT_TRUE(timeout);
    EXPECT_EQ((*timeout)["msg"], "你未报名本房间");

    SocketClient host(service_->port(), target(*alice_));
    host.send({{"type", "joinRace"}, {"room_id", id}, {"openid", alice_->openid}});
    const auto joined = host.next_of("joined");
    ASSERT_TRUE(joined);
    // The stranger's failed attempt is not counted among those waiting.
    EXPECT_EQ((*joined)["players"], 1);
    EXPECT_EQ((*joined)["waitSeconds"], 300);
    // Another user's token cannot open a socket in the host's name.
    SocketClient impostor(service_->port(), "/race?token=" + bob_->token + "&openid=" + alice_->openid +
                                                "&room_id=" + id);
    // Here the token and the openid disagree, so the refusal comes already at the opening of the
    // socket.
    EXPECT_FALSE(impostor.open());
    // The host alone forces the start: one bot joins.
    host.send({{"type", "forceStart"}});
    const auto start = host.next_of("raceStart");
    ASSERT_TRUE(start);
    // Alice and the bot that fills the empty place.
    EXPECT_EQ((*start)["players"].size(), 2u);
    // The real service runs on a real clock, so the time left can only be checked to be above
    // zero.
    EXPECT_GT((*start)["remainingMs"].get<long>(), 0);
    EXPECT_EQ((*start)["stockInfo"]["stockCode"].get<std::string>().empty(), false);
}

}  // namespace
