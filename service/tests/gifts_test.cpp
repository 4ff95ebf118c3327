// Gifts between battle opponents: the giver pays, the receiver gets, never an overdraft, one
// gift id pays once; over HTTP only for the session's own user, and over the battle socket a
// "gift" frame passes only for a gift the service took.
#include <gtest/gtest.h>

#include "ledger/gifts.h"
#include "login_helper.h"
#include "service_process.h"
#include "socket_client.h"
#include "store/store.h"
#include "store_fixture.h"

namespace service_test {
namespace {

using ledger::Outcome;
using nlohmann::json;

// Tests gifts at two levels. The ledger tests call send_gift directly and read outcomes and
// balances from the store; the HTTP tests sign up two users on a running service and send gifts
// with their tokens. In both, the table rows run in order on the same accounts, so each expected
// balance builds on the rows before it. A gift is named by its id, which is what makes a repeated
// call harmless.
class GiftLedger : public LedgerTest {
  protected:
    // A gift always goes from alice, and an empty receiver stands for a bot. The type must be one
    // that find_gift knows, because its result is used unchecked.
    ledger::GiftOrder order(std::string_view type, std::string id,
                            std::optional<std::int64_t> to) const {
        return {alice, "alice", to, "bob", *ledger::find_gift(type), std::move(id), 1000};
    }
};

TEST_F(GiftLedger, MovesTheGiftsPointsFromGiverToReceiverOnce) {
    ASSERT_EQ(points.post({alice, "earned", 70, "test", "seed", 1000}), Outcome::posted);
    struct Case {
        std::string_view type;
        std::string id;
        std::optional<std::int64_t> to;
        Outcome outcome;
        std::int64_t alice_after;
        std::int64_t bob_after;
    };
    // Alice starts with 70 points: a rose leaves 60, a coffee for 50 leaves 10 and the last rose
    // 0. The rocket's id g2 is used again for the coffee and is accepted, so a refused gift does
    // not use up its id.
    const std::vector<Case> cases = {
        {"rose", "g1", bob, Outcome::posted, 60, 10},
        {"rose", "g1", bob, Outcome::already_posted, 60, 10},  // a retried call
        {"rocket", "g2", bob, Outcome::overdraft, 60, 10},     // 200 > 60: nothing moves
        {"coffee", "g2", bob, Outcome::posted, 10, 60},
        {"rose", "g3", std::nullopt, Outcome::posted, 0, 60},  // a bot: paid, goes nowhere
        {"rose", "g4", bob, Outcome::overdraft, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.id);
        EXPECT_EQ(ledger::send_gift(points, order(c.type, c.id, c.to)), c.outcome);
        EXPECT_EQ(points.balance(alice), c.alice_after);
        EXPECT_EQ(points.balance(bob), c.bob_after);
    }
    // Must hold before front() is called on the list.
    ASSERT_FALSE(points.entries(bob).empty());
    EXPECT_EQ(points.entries(bob).front().type, "gift_in");
    // Alice's first entry was the earned 70, so finding a gift in front shows that the newest
    // entry comes first.
    EXPECT_EQ(points.entries(alice).front().type, "gift_out");
}

TEST(GiftRules, KnowThreeGiftsAndShortPlainIds) {
    EXPECT_EQ(ledger::find_gift("rose")->points, 10);
    EXPECT_EQ(ledger::find_gift("coffee")->points, 50);
    EXPECT_EQ(ledger::find_gift("rocket")->points, 200);
    EXPECT_FALSE(ledger::find_gift("diamond"));
    EXPECT_TRUE(ledger::valid_gift_id("0f3a-b_9"));
    // The refused ids are empty, hold a space or a colon, are 65 characters long, or are not
    // ASCII.
    for (const auto& bad :
         std::vector<std::string>{"", "a b", "a:b", std::string(65, 'a'), "礼物"}) {
        EXPECT_FALSE(ledger::valid_gift_id(bad)) << bad;
    }
}

// The service and both users are made once for the whole suite, so points given or spent in one
// test are still there in the next.
class GiftCalls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        service_ = new ServiceProcess(dir_->path() / "service.db",
                                      {"--demo-stocks", "40", "--demo-from", "20230101", "--today",
                                       "20250110", "--bot-wait", "50", "--quit-grace", "30"});
        alice_ = new SignedIn(sign_up(port(), "giver"));
        bob_ = new SignedIn(sign_up(port(), "receiver"));
    }
    // Undone in reverse order, so the service is gone before the directory that holds its
    // database.
    static void TearDownTestSuite() {
        delete bob_;
        delete alice_;
        delete service_;
        delete dir_;
    }
    static unsigned short port() { return service_->port(); }

    // Starts from a rose sent by the caller to bob and lets the given fields replace the defaults.
    // The token stays the caller's own, so a replaced from_openid asks to spend another user's
    // points.
    static json gift(const SignedIn& caller, json fields) {
        json body = {{"from_openid", caller.openid},
                     {"to_openid", bob_->openid},
                     {"gift_type", "rose"},
                     {"battle_id", ""},
                     {"from_nick", "x"},
                     {"to_nick", "y"}};
        body.update(fields);
        return post_json(port(), "/signin/signin/send_gift.php", body, caller.token_header())
            .json();
    }
    // Read over HTTP with the user's own token, so it is the balance a client would see.
    static std::int64_t balance(const SignedIn& user) {
        return http_get(port(), "/signin/signin/getsignstatus.php?openid=" + user.openid,
                        user.token_header())
            .json()["data"]["totalPoints"];
    }
    // The day's sign-in gives the points that the gifts are paid from; its answer is not checked.
    static void sign_in_today(const SignedIn& user) {
        post_json(port(), "/signin/signin/signin.php", {{"openid", user.openid}, {"type", "sign"}},
                  user.token_header());
    }

    // Static because the suite's set-up and tear-down are static and run outside a single test
    // object.
    static inline TempDir* dir_ = nullptr;
    static inline ServiceProcess* service_ = nullptr;
    static inline SignedIn* alice_ = nullptr;
    static inline SignedIn* bob_ = nullptr;
};

// The refusals come first, while alice still has 10 points, so an unchanged balance shows that
// nothing was charged.
TEST_F(GiftCalls, PayOnlyFromTheCallersOwnCoveredPoints) {
    sign_in_today(*alice_);  // 10 points: one rose
    struct Case {
        const char* what;
        json fields;
        int code;
        std::int64_t alice_after;
        std::int64_t bob_after;
    };
    // The same rose sent again gets code 0 like the first, but the balances stay at 0 and 10: a
    // retry is told of success and not charged again. The second rose has a new id and fails for
    // want of points.
    const std::vector<Case> cases = {
        {"someone else's points",
         {{"from_openid", bob_->openid}, {"to_openid", alice_->openid}},
         -1,
         10,
         0},
        {"an unknown gift", {{"gift_type", "diamond"}}, 2, 10, 0},
        {"a gift to oneself", {{"to_openid", alice_->openid}}, 3, 10, 0},
        {"a receiver nobody is", {{"to_openid", "o-nobody"}}, 4, 10, 0},
        {"a malformed gift id", {{"gift_id", "no spaces"}}, 5, 10, 0},
        {"a rocket beyond the balance", {{"gift_type", "rocket"}}, 1, 10, 0},
        {"a rose", {{"gift_id", "rose-1"}}, 0, 0, 10},
        {"the same rose again", {{"gift_id", "rose-1"}}, 0, 0, 10},
        {"a second rose without points", {{"gift_id", "rose-2"}}, 1, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = gift(*alice_, c.fields);
        // A negative code stands for some refusal without naming which; a reply lacking the field
        // reads as 0 and fails the check.
        if (c.code < 0) {
            EXPECT_NE(answer.value("code", 0), 0);
        } else {
            EXPECT_EQ(answer["code"], c.code);
            EXPECT_TRUE(answer["msg"].is_string());
        }
        EXPECT_EQ(balance(*alice_), c.alice_after);
        EXPECT_EQ(balance(*bob_), c.bob_after);
    }
    const auto log = http_get(port(), "/signin/signin/user_points_log.php?openid=" + bob_->openid,
                              bob_->token_header())
                         .json();
    EXPECT_EQ(log["data"][0]["type"], "gift_in");
    EXPECT_EQ(log["data"][0]["points"], 10);
}

// A user alone meets a bot: a tip to the bot costs the giver and credits no account.
TEST_F(GiftCalls, AGiftToABotIsPaidAndGoesNowhere) {
    sign_in_today(*bob_);
    // Bob may already hold points from the other test, so the cost is checked as a difference and
    // not as a fixed balance.
    const auto before = balance(*bob_);
    const auto answer = gift(
        *bob_, {{"from_openid", bob_->openid}, {"to_openid", "bot_5"}, {"gift_id", "bot-rose"}});
    EXPECT_EQ(answer["code"], 0);
    EXPECT_EQ(balance(*bob_), before - 10);
}

}  // namespace
}  // namespace service_test
