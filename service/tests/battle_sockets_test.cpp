// The battle sockets of the real service, driven by two WebSocket clients: who may connect,
// matching, a whole battle to the same verdict on both sides, forged frames, paid gifts, a second
// connection, a vanished peer.
#include <algorithm>

#include <gtest/gtest.h>

#include "http_client.h"
#include "login_helper.h"
#include "realtime/trading_rules.h"
#include "service_process.h"
#include "socket_client.h"

namespace {

using namespace service_test;
using nlohmann::json;

// The wait for a bot has to leave two players time to find each other and still be short enough
// for the test of a player alone. The short grace lets a dropped player lose while the other
// socket is still waiting for the verdict.
const std::vector<std::string> kFlags = {"--demo-stocks", "40",     "--demo-from", "20230101",
                                         "--today",       "20250110", "--bot-wait", "4",
                                         "--quit-grace",  "1"};

// One service process, one database and two accounts serve the whole suite. Battles from earlier
// tests stay in the history, so tests look at its newest entry and do not count entries.
class BattleSockets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Each step needs the one before: the database lives in the directory, and signing up
        // needs a running service.
        dir_ = new TempDir();
        service_ = new ServiceProcess(dir_->path() / "service.db", kFlags);
        alice_ = new SignedIn(sign_up(service_->port(), "alice"));
        bob_ = new SignedIn(sign_up(service_->port(), "bob"));
    }
    static void TearDownTestSuite() {
        // Reverse order of creation, so the service goes before the directory that holds its
        // database.
        delete bob_;
        delete alice_;
        delete service_;
        delete dir_;
    }

    static unsigned short port() { return service_->port(); }
    static std::string math(const SignedIn& user) { return "/math?token=" + user.token; }
    // The socket names its own user as well as carrying the token, and the service refuses it when
    // the two do not belong together.
    static std::string pk(const SignedIn& user, const std::string& opponent) {
        return "/pk?token=" + user.token + "&openid=" + user.openid + "&opponentOpenid=" + opponent;
    }

    // Two players quick-matched and both ready.
    static void match(SocketClient& first, SocketClient& second) {
        // Both joins go out before either answer is awaited. Waiting for the first match before
        // the second join would leave the first player alone until a bot stepped in.
        first.send({{"action", "join"}, {"openid", alice_->openid}});
        second.send({{"action", "join"}, {"openid", bob_->openid}});
        ASSERT_TRUE(first.next_of("match"));
        ASSERT_TRUE(second.next_of("match"));
        // The opponent field is empty in one frame and names the sender in the other, yet both
        // must start: the service goes by its own pairing, not by this field.
        first.send({{"action", "start"}, {"openid", alice_->openid}, {"opponent_openid", ""}});
        second.send({{"action", "start"}, {"openid", bob_->openid}, {"opponent_openid", bob_->openid}});
        ASSERT_TRUE(first.next_of("start"));
        ASSERT_TRUE(second.next_of("start"));
    }

    // Returns the battle's stock information, or a null value when no initial state arrives, so
    // callers can check for null before reading it.
    static json join_battle(SocketClient& socket, const SignedIn& user, const std::string& opponent) {
        socket.send({{"type", "join"}, {"openid", user.openid}, {"opponentOpenid", opponent}});
        auto state = socket.next_of("initialState");
        return state ? (*state)["stockInfo"] : json();
    }

    static inline TempDir* dir_ = nullptr;
    static inline ServiceProcess* service_ = nullptr;
    static inline SignedIn* alice_ = nullptr;
    static inline SignedIn* bob_ = nullptr;
};

// The closes the clients load for the battle, and the start bar's index among them.
struct Bars {
    realtime::BarCloses market;
    // Stays -1 when no row carries the start date, which the caller checks before using it as an
    // index.
    int start = -1;
};

// The request runs from newstartDate, so the rows include bars before the battle's first one, and
// bar numbers in frames count from the first loaded row, not from the start bar.
Bars battle_bars(unsigned short port, const json& info) {
    const auto rows = http_get(port, "/stock.php?code=" + info["stockCode"].get<std::string>() +
                                         "&start_date=" + info["newstartDate"].get<std::string>() +
                                         "&end_date=" + info["endDate"].get<std::string>())
                          .json();
    Bars bars;
    for (const auto& row : rows) {
        // Must come before the push: the number of closes so far is the index this row is about to
        // get.
        if (row[1] == info["startDate"]) bars.start = int(bars.market.closes.size());
        // Column 1 is the date and column 5 the close; a close is accepted as a number or as text.
        bars.market.closes.push_back(row[5].is_number() ? row[5].get<double>()
                                                        : std::stod(row[5].get<std::string>()));
    }
    // The same limit rule as in the service, so that the test's own orders are refused exactly
    // where the service refuses them.
    bars.market.limit = realtime::price_limit(info["stockCode"].get<std::string>(),
                                              info["stockName"].get<std::string>());
    return bars;
}

// The first bar from `from` on where a buy goes through: the random window may open on a bar at
// its price limit, which refuses the trade and relays nothing.
int buyable_bar(const Bars& bars, int from) {
    for (int bar = from; bar < bars.start + 60; ++bar) {
        // A fresh account for every bar, so that only the bar's price can cause a refusal. The
        // search stops before the battle's last bar, start + 60.
        realtime::Account probe;
        if (realtime::place_order(probe, bars.market, realtime::Side::buy, bar) == realtime::Refusal::none)
            return bar;
    }
    // With no buyable bar the order goes out anyway, is refused, and the test fails when it waits
    // for the relayed frame.
    return from;
}

TEST_F(BattleSockets, RefuseSocketsWithoutAUserOrFromAForeignPage) {
    struct Case {
        std::string target;
        std::string origin;
    };
    // Each target has one thing wrong. The foreign page comes with a good token, and so does the
    // unknown path, so a valid token alone must not open a socket.
    const std::vector<Case> cases = {
        {"/math", "http://127.0.0.1:18888"},              // no token
        {"/math?token=forged", "http://127.0.0.1:18888"},  // a token nobody holds
        {math(*alice_), "https://elsewhere.example"},      // a foreign page
        {"/pk?token=" + alice_->token + "&openid=" + bob_->openid + "&opponentOpenid=" + alice_->openid,
         ""},  // a socket in someone else's name
        {"/unknown?token=" + alice_->token, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        SocketClient socket(port(), c.target, c.origin);
        EXPECT_FALSE(socket.open());
    }
}

TEST_F(BattleSockets, AWholeBattleReachesTheSameVerdictOnBothSides) {
    SocketClient alice_math(port(), math(*alice_));
    SocketClient bob_math(port(), math(*bob_));
    ASSERT_TRUE(alice_math.open() && bob_math.open());
    match(alice_math, bob_math);

    SocketClient alice(port(), pk(*alice_, bob_->openid));
    SocketClient bob(port(), pk(*bob_, alice_->openid));
    // Both sides must get identical information, including the battle id and the dates, because
    // each client loads its bars from it.
    const auto info = join_battle(alice, *alice_, bob_->openid);
    ASSERT_FALSE(info.is_null());
    EXPECT_EQ(join_battle(bob, *bob_, alice_->openid), info);
    const Bars bars = battle_bars(port(), info);
    ASSERT_GE(bars.start, 0);
    // The start bar itself and 60 more, so the last bar has index start + 60.
    ASSERT_EQ(int(bars.market.closes.size()), bars.start + 61);

    // The quantity and ratio are filler. The expected figures further down come from place_order,
    // which is given only a side and a bar, so a service that used these numbers would give other
    // returns.
    const auto action = [&](const SignedIn& user, const SignedIn& opponent, const std::string& side,
                            int bar) {
        return json{{"type", "action"}, {"action", side},      {"quantity", 100},
                    {"ratio", 1},       {"newIndex", bar},     {"sender", user.openid},
                    {"opponentOpenid", opponent.openid}};
    };
    // Garbage, and a trade that claims to be alice's: dropped, never relayed.
    bob.send_text("not json {");
    // Valid JSON but not an object, so it gets past the parser and has to be dropped by a later
    // check.
    bob.send_text("[1, 2, 3]");
    // Sent over bob's socket with alice as the sender. Booking it for her would change her return
    // and break the comparison at the end.
    bob.send(action(*alice_, *bob_, "buy", bars.start + 1));
    auto elsewhere = action(*bob_, *alice_, "buy", bars.start + 1);
    elsewhere["opponentOpenid"] = "o-someone-else";  // a frame for another battle
    bob.send(elsewhere);
    // Later bars follow from earlier ones. With a start of 40 and no bar at its limit, bob buys on
    // 42, alice buys on 43, and bob sells on max(70, 44), which is 70. The max keeps the sale
    // after alice's buy even when that buy lands late.
    const int bob_buy = buyable_bar(bars, bars.start + 2);
    const int alice_buy = buyable_bar(bars, bob_buy + 1);
    const int bob_sell = std::max(bars.start + 30, alice_buy + 1);
    bob.send(action(*bob_, *alice_, "buy", bob_buy));
    alice.send(action(*alice_, *bob_, "buy", alice_buy));
    // The first action alice receives must be bob's real buy. A relayed forgery or a frame for
    // another battle would arrive earlier, with bar start + 1.
    const auto relayed = alice.next_of("action");
    ASSERT_TRUE(relayed);
    EXPECT_EQ((*relayed)["sender"], bob_->openid);
    EXPECT_EQ((*relayed)["newIndex"], bob_buy);
    ASSERT_TRUE(bob.next_of("action"));
    bob.send(action(*bob_, *alice_, "sell", bob_sell));
    bob.send({{"type", "danmaku"}, {"sender", bob_->openid}, {"opponentOpenid", alice_->openid},
              {"text", "加油！"}});
    // The chat line was sent after the sale, so reading up to it also clears the relayed sale.
    // From here on next() returns only what is sent below.
    ASSERT_TRUE(alice.next_of("danmaku"));

    // A gift frame passes only for a gift the service took, once, with the service's points.
    const json unpaid = {
        {"type", "gift"}, {"sender", bob_->openid}, {"opponentOpenid", alice_->openid},
        {"gift", "rose"}, {"name", "火箭"},         {"icon", "🚀"},
        {"points", 999}};
    const json chat = {{"type", "danmaku"},
                       {"sender", bob_->openid},
                       {"opponentOpenid", alice_->openid},
                       {"text", "稳了"}};
    // The chat sent right behind the gift acts as a marker: if it is the next frame alice gets,
    // the gift was dropped, and no timeout is needed to show that nothing came.
    bob.send(unpaid);
    bob.send(chat);
    EXPECT_EQ(alice.next().value()["type"], "danmaku");
    post_json(port(), "/signin/signin/signin.php", {{"openid", bob_->openid}, {"type", "sign"}},
              bob_->token_header());
    // The payment names the battle, the receiver and the kind of gift, and the gift frame sent
    // afterwards has to match a payment like this one.
    const auto paid = post_json(port(), "/signin/signin/send_gift.php",
                                {{"from_openid", bob_->openid},
                                 {"to_openid", alice_->openid},
                                 {"gift_type", "rose"},
                                 {"battle_id", info["pkid"]}},
                                bob_->token_header())
                          .json();
    ASSERT_EQ(paid["code"], 0);
    // The very frame that was dropped before now passes, but alice sees the service's name and 10
    // points in place of the claimed name and 999.
    bob.send(unpaid);
    const auto gift = alice.next();
    ASSERT_TRUE(gift);
    EXPECT_EQ((*gift)["type"], "gift");
    EXPECT_EQ((*gift)["points"], 10);
    EXPECT_EQ((*gift)["name"], "玫瑰");
    // The single payment has been used up, so a repeat is dropped and the chat is again the next
    // thing alice hears.
    bob.send(unpaid);
    bob.send(chat);
    EXPECT_EQ(alice.next().value()["type"], "danmaku");

    // A second connection of alice takes over the battle; the first is closed.
    SocketClient alice_again(port(), pk(*alice_, bob_->openid));
    // The same information as before shows that the new connection joined the running battle and
    // did not start another.
    EXPECT_EQ(join_battle(alice_again, *alice_, bob_->openid), info);
    EXPECT_FALSE(alice.next(std::chrono::seconds(10)));

    // The service's own figures, from the same bars and rules.
    realtime::Account alice_account, bob_account;
    // The same orders are replayed on local accounts. Only the order within one account matters,
    // so bob's buy has to come before his sale. A refusal, for example at a price limit, would
    // happen here just as it does in the service.
    realtime::place_order(bob_account, bars.market, realtime::Side::buy, bob_buy);
    realtime::place_order(alice_account, bars.market, realtime::Side::buy, alice_buy);
    realtime::place_order(bob_account, bars.market, realtime::Side::sell, bob_sell);
    // Alice never sells, so her return depends on the close of this last bar.
    const int last = bars.start + 60;
    const double alice_rate = realtime::return_rate(alice_account, bars.market, last);
    const double bob_rate = realtime::return_rate(bob_account, bars.market, last);

    // Forged claims in "end" change nothing.
    const auto end = [&](const SignedIn& user, const SignedIn& opponent) {
        return json{{"type", "end"},
                    {"openid", user.openid},
                    {"opponentOpenid", opponent.openid},
                    {"pend", {{"totalReturnRate", 999}, {"pkRate", -999}, {"other", ""}}}};
    };
    // Alice ends on her new connection because the old one has been closed.
    alice_again.send(end(*alice_, *bob_));
    bob.send(end(*bob_, *alice_));
    const auto alice_end = alice_again.next_of("end");
    const auto bob_end = bob.next_of("end");
    ASSERT_TRUE(alice_end && bob_end);
    // Each side hears the opponent's return, hence the crossed comparison. The figures must be
    // equal to the last digit, since the same rules run over the same closes.
    EXPECT_EQ((*alice_end)["totalReturnRate"], bob_rate);
    EXPECT_EQ((*bob_end)["totalReturnRate"], alice_rate);
    // The comparison is strict on both sides: with equal returns both players are told they lost.
    EXPECT_EQ((*alice_end)["result"], alice_rate > bob_rate ? "胜" : "输");
    EXPECT_EQ((*bob_end)["result"], bob_rate > alice_rate ? "胜" : "输");

    // The history shows the verdict; the detail shows what the opponent posted.
    const auto history =
        post_json(port(), "/news/get_pk_history.php", {{"userId", alice_->openid}}, alice_->token_header())
            .json();
    ASSERT_TRUE(history.is_array());
    ASSERT_FALSE(history.empty());
    // Here the rate is alice's own, unlike in the verdict frame, and entry 0 is the battle just
    // finished.
    EXPECT_EQ(history[0]["myRate"], alice_rate);
    EXPECT_EQ(history[0]["result"], (*alice_end)["result"]);
    EXPECT_EQ(history[0]["stockCode"], info["stockCode"]);
    // A figure chosen by the client, so the checks below can tell whether it shows up in the
    // detail, in the history or in both.
    const json posted = {{"totalReturnRate", 12.5}, {"pkid", info["pkid"]}};
    const json save = {{"pkid", info["pkid"]},        {"user1_openid", alice_->openid},
                       {"user1_result", posted.dump()}, {"user2_openid", bob_->openid},
                       {"user2_result", "{}"},          {"other", ""}};
    EXPECT_EQ(post_json(port(), "/news/saveBattleResult.php", save, alice_->token_header()).json()["code"], 0);
    // Someone else cannot file records in alice's name.
    EXPECT_NE(post_json(port(), "/news/saveBattleResult.php", save, bob_->token_header()).json()["code"], 0);
    // Alice's text was saved under user1_result, but it comes back under user2_result because bob
    // is asking: the detail puts whoever asks first and the opponent second.
    const auto detail = post_json(port(), "/news/get_battles_detail.php",
                                  {{"pkid", info["pkid"]}, {"openid", bob_->openid}}, bob_->token_header())
                            .json();
    EXPECT_EQ(detail["code"], 200);
    EXPECT_EQ(json::parse(detail["user2_result"].get<std::string>()), posted);
    // The client's posted figure is display only: the history keeps the service's.
    EXPECT_EQ(post_json(port(), "/news/get_pk_history.php", {{"userId", alice_->openid}},
                        alice_->token_header())
                  .json()[0]["myRate"],
              alice_rate);
}

TEST_F(BattleSockets, APeerThatVanishesLosesAndTheOtherGetsBothEnds) {
    SocketClient alice_math(port(), math(*alice_));
    SocketClient bob_math(port(), math(*bob_));
    match(alice_math, bob_math);
    SocketClient alice(port(), pk(*alice_, bob_->openid));
    SocketClient bob(port(), pk(*bob_, alice_->openid));
    join_battle(alice, *alice_, bob_->openid);
    join_battle(bob, *bob_, alice_->openid);
    // Drops bob's connection in the middle of the battle, without an end frame from him.
    bob.drop();
    // Comes once bob's grace has run out, while alice has not ended yet.
    const auto early = alice.next_of("end");
    ASSERT_TRUE(early);
    EXPECT_EQ((*early)["other"], "对手退出");
    EXPECT_EQ((*early)["result"], "胜");
    // Alice still has to end her own play; that brings the second verdict and completes the result
    // that the history shows.
    alice.send({{"type", "end"}, {"openid", alice_->openid}, {"opponentOpenid", bob_->openid},
                {"pend", {{"other", ""}}}});
    const auto second = alice.next_of("end");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["result"], "胜");
    // The history is an ordinary request with bob's token, so it works although his socket is
    // gone.
    const auto history =
        post_json(port(), "/news/get_pk_history.php", {{"userId", bob_->openid}}, bob_->token_header())
            .json();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0]["result"], "输");
}

TEST_F(BattleSockets, APlayerAloneMeetsABotAndAHugeFrameOnlyEndsItsOwnSocket) {
    SocketClient alice_math(port(), math(*alice_));
    // Nobody else joins, so the match has to come from the wait for a bot running out.
    alice_math.send({{"action", "join"}, {"openid", alice_->openid}});
    const auto match = alice_math.next_of("match");
    ASSERT_TRUE(match);
    const std::string bot = (*match)["match"]["user2_openid"];
    // The names are compared as text, which is enough to order names that differ in one digit.
    EXPECT_TRUE(bot >= "bot_3" && bot <= "bot_7") << bot;
    // The start arrives before alice has sent hers, since a bot has no page that must report
    // ready.
    EXPECT_EQ(alice_math.next_of("start").value()["opponent_openid"], bot);
    alice_math.send({{"action", "start"}, {"openid", alice_->openid}, {"opponent_openid", bot}});

    SocketClient alice(port(), pk(*alice_, bot));
    ASSERT_FALSE(join_battle(alice, *alice_, bot).is_null());
    // Against a bot one end is enough, so the verdict follows this frame directly.
    alice.send({{"type", "end"}, {"openid", alice_->openid}, {"opponentOpenid", bot},
                {"pend", {{"other", ""}, {"pkRate", 50}}}});
    const auto end = alice.next_of("end");
    ASSERT_TRUE(end);
    // The claimed 50 must not come back as the bot's return.
    EXPECT_NE((*end)["totalReturnRate"], 50);

    // Ten megabytes in one frame, sent by bob so that alice's connections play no part.
    SocketClient flood(port(), math(*bob_));
    flood.send_text(std::string(10 * 1024 * 1024, 'x'));
    // No frame arrives, only the end of this socket. The request below then shows that the process
    // still serves others.
    EXPECT_FALSE(flood.next(std::chrono::seconds(30)));
    EXPECT_EQ(http_get(port(), "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240110").status, 200u);
}

// A peer that vanishes without closing (lid shut, network gone) leaves its socket open and
// silent: it answers no ping. The service pings idle sockets and drops the unanswered, so the
// battle goes on to a verdict; a page that reads (and so answers the pings) stays connected.
TEST(BattleSocketsWithShortPings, APeerThatStopsAnsweringIsDroppedAndLoses) {
    // This test runs its own service because the short idle time would also apply to every socket
    // of the shared one. The new database also means that both players start without any history.
    TempDir dir;
    auto flags = kFlags;
    // Added to a copy, so the flags shared with the other tests stay unchanged.
    flags.insert(flags.end(), {"--socket-idle", "2"});
    ServiceProcess service(dir.path() / "service.db", flags);
    const auto alice = sign_up(service.port(), "carol");
    const auto bob = sign_up(service.port(), "dave");
    // Sockets are held by pointer so that a lambda can create them and hand them back, and they
    // stay open until the test returns.
    const auto open = [&](const std::string& target) {
        return std::make_unique<SocketClient>(service.port(), target);
    };
    const auto alice_math = open("/math?token=" + alice.token);
    const auto bob_math = open("/math?token=" + bob.token);
    alice_math->send({{"action", "join"}, {"openid", alice.openid}});
    bob_math->send({{"action", "join"}, {"openid", bob.openid}});
    ASSERT_TRUE(alice_math->next_of("match") && bob_math->next_of("match"));
    // The opponent is left out altogether here, and the start still goes through.
    alice_math->send({{"action", "start"}, {"openid", alice.openid}});
    bob_math->send({{"action", "start"}, {"openid", bob.openid}});
    ASSERT_TRUE(alice_math->next_of("start") && bob_math->next_of("start"));
    const auto pk_of = [&](const SignedIn& user, const SignedIn& opponent) {
        return open("/pk?token=" + user.token + "&openid=" + user.openid + "&opponentOpenid=" + opponent.openid);
    };
    const auto alice_pk = pk_of(alice, bob);
    const auto bob_pk = pk_of(bob, alice);
    alice_pk->send({{"type", "join"}, {"openid", alice.openid}, {"opponentOpenid", bob.openid}});
    bob_pk->send({{"type", "join"}, {"openid", bob.openid}, {"opponentOpenid", alice.openid}});
    // Both must have joined before bob goes silent; otherwise the test would show a page that
    // never came instead of one that vanished.
    ASSERT_TRUE(alice_pk->next_of("initialState") && bob_pk->next_of("initialState"));
    // Bob reads nothing from here on and keeps his connection open.
    const auto early = alice_pk->next_of("end");
    // Alice heard this while waiting in a read, which also answered the pings on her own socket,
    // so only bob's was dropped.
    ASSERT_TRUE(early);
    EXPECT_EQ((*early)["other"], "对手退出");
    // With bob out, alice's own end closes the battle and brings the second verdict.
    alice_pk->send({{"type", "end"}, {"openid", alice.openid}, {"opponentOpenid", bob.openid},
                    {"pend", {{"other", ""}}}});
    const auto verdict = alice_pk->next_of("end");
    ASSERT_TRUE(verdict);
    EXPECT_EQ((*verdict)["result"], "胜");
    const auto history =
        post_json(service.port(), "/news/get_pk_history.php", {{"userId", bob.openid}}, bob.token_header())
            .json();
    // The database began empty, so exactly one entry shows that the battle was stored, and stored
    // only once.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["result"], "输");
}

}  // namespace
