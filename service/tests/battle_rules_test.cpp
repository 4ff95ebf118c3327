// The service's battle rules: orders (the table shared with the client), bots, verdicts.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "battle_window_fixture.h"
#include "outbox_frames.h"
#include "realtime/battle_room.h"
#include "realtime/bot_rules.h"
#include "realtime/trading_rules.h"

namespace {

using namespace realtime;
using nlohmann::json;

// A file that cannot be opened makes the parse throw, so a wrong path fails the test instead of
// yielding no cases.
json trading_cases() {
    std::ifstream in(TRADING_CASES);
    return json::parse(in)["cases"];
}

TEST(BattleOrderRules, AgreeWithTheCaseTableTheClientRunsToo) {
    const auto cases = trading_cases();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c["name"].get<std::string>());
        // The price limit is worked out from the stock's code and name, so the table covers that
        // rule together with the orders.
        BarCloses market{c["closes"].get<std::vector<double>>(),
                         price_limit(c["code"].get<std::string>(), c["stockName"].get<std::string>())};
        Account account;
        // One account carries through all orders of a case, so each expected refusal depends on
        // the cash, shares and last trade left by the orders before it.
        for (const auto& order : c["orders"]) {
            const auto side = order["side"] == "buy" ? Side::buy : Side::sell;
            EXPECT_EQ(refusal_name(place_order(account, market, side, order["bar"].get<int>())),
                      order["refusal"].get<std::string>());
        }
        EXPECT_NEAR(account.cash, c["cash"].get<double>(), 1e-6);
        EXPECT_EQ(account.shares, c["shares"].get<long>());
        // Shares still held are valued at the last close. The rate must match exactly, while cash
        // is allowed a tiny rounding difference.
        EXPECT_EQ(return_rate(account, market, int(market.closes.size()) - 1), c["rate"].get<double>());
    }
}

TEST(BattleOrderRules, RefuseATradeForABarBeforeTheLastTrade) {
    // Four closes make bars 0 to 3. After the buy on bar 2, a sale on bar 1 is refused with the
    // same reason as one on bar 2 itself, and bar 4 is one past the end and has no price.
    BarCloses market{{10, 10, 10.2, 10.4}, 0.1};
    Account account;
    ASSERT_EQ(place_order(account, market, Side::buy, 2), Refusal::none);
    EXPECT_EQ(place_order(account, market, Side::sell, 1), Refusal::same_bar);
    EXPECT_EQ(place_order(account, market, Side::sell, 4), Refusal::no_price);
}

// Closes rising by 1% a bar, then falling: a trend follower buys and later sells.
std::vector<double> rise_then_fall() {
    std::vector<double> closes;
    double price = 10;
    // The price is multiplied before it is stored, so bar 0 is 10.10 and bar 29 is the peak at
    // about 13.48. Bars 30 to 59 then fall by 1.5% each, and no step comes near the 10% limit.
    for (int i = 0; i < 30; ++i) closes.push_back(price *= 1.01);
    for (int i = 0; i < 30; ++i) closes.push_back(price *= 0.985);
    return closes;
}

TEST(BattleBots, PlayByTheirRules) {
    const BarCloses market{rise_then_fall(), 0.1};
    struct Case {
        const char* bot;
        bool trades;
    };
    // The last three must leave the account untouched on this series; bot_x shows that an unknown
    // name gives an empty account and not an error.
    for (const auto& c : {Case{"bot_3", true}, Case{"bot_4", true}, Case{"bot_5", true},
                          Case{"bot_7", false}, Case{"bot_9", false}, Case{"bot_x", false}}) {
        SCOPED_TRACE(c.bot);
        const auto account = play_bot(c.bot, market, 1, int(market.closes.size()) - 1);
        EXPECT_EQ(!account.trades.empty(), c.trades);
        // Trades must alternate between buying and selling, which would break if a bot bought
        // twice in a row or a refused order were booked.
        for (std::size_t i = 1; i < account.trades.size(); ++i)
            EXPECT_NE(account.trades[i].side, account.trades[i - 1].side);
    }
    // bot_4 buys above MA5 at the first bar with five closes and sells below it on the way down.
    const auto bot4 = play_bot("bot_4", market, 1, int(market.closes.size()) - 1);
    // The checks below index the first two trades, so the test has to stop here when there are
    // fewer.
    ASSERT_GE(bot4.trades.size(), 2u);
    EXPECT_EQ(bot4.trades[0].bar, 4);
    EXPECT_EQ(bot4.trades[1].side, Side::sell);
    // Bar 29 is the peak, so a sale at or before it would not come from the falling half.
    EXPECT_GT(bot4.trades[1].bar, 29);
}

TEST(BattleBots, Bot6BuysAfterALimitUpCloseAndSellsAfterAFivePercentMove) {
    // Bar 2 closes at the limit (11.00 on 10.00); bot_6 buys on bar 3, sells when 5% off.
    const BarCloses market{{10, 10, 11, 11.1, 11.2, 11.7}, 0.1};
    // The buy on bar 3 is at 11.10. Bar 4 at 11.20 is only 0.9% higher, so the bot holds; bar 5 at
    // 11.70 is 5.4% higher and makes it sell.
    const auto account = play_bot("bot_6", market, 1, 5);
    ASSERT_EQ(account.trades.size(), 2u);
    EXPECT_EQ(account.trades[0].bar, 3);
    EXPECT_EQ(account.trades[1].bar, 5);
    // A close at the upper limit refuses the bot's buy like anyone's.
    const BarCloses limit_up{{10, 10, 11, 12.1}, 0.1};
    // Bar 3 closes at 12.10, which is 10% above 11.00, and it is also the last bar played, so the
    // refused buy gets no later chance.
    EXPECT_TRUE(play_bot("bot_6", limit_up, 1, 3).trades.empty());
}

using service_test::small_window;

// What a room sends piles up in out for the whole test, so to(id).back() is the latest frame for
// that connection and the size counts everything it was sent. closing gathers the connections that
// tick wants closed.
struct Frames {
    Outbox out;
    Closing closing;
    std::vector<json> to(ConnectionId id) const { return service_test::frames_to(out, id); }
};

TEST(BattleVerdicts, AreDecidedFromTheRelayedTradesAndTheBars) {
    // Players are addressed by their place in this list, alice 0 and bob 1, while frames go to
    // connection ids. join ties the two together: side, connection, time.
    BattleRoom room("pk1", {"alice", "bob"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 0, f.out);
    room.join(1, 2, 0, f.out);
    room.action(0, "buy", 1, f.out);   // 50000 at 10
    room.action(0, "sell", 1, f.out);  // same bar: refused, not relayed
    room.action(1, "buy", 3, f.out);   // 41600 at 12
    room.end(0, false, 1000, f.out);
    // Alice's latest frame is still bob's relayed buy, although she has already ended.
    EXPECT_NE(f.to(1).back()["type"], "end");  // the verdict waits for both
    room.end(1, false, 2000, f.out);
    const auto alice = f.to(1);
    const auto bob = f.to(2);
    // The refused sale would have been a fourth frame.
    ASSERT_EQ(bob.size(), 3u);  // initial state, alice's buy, the verdict
    EXPECT_EQ(bob[1]["type"], "action");
    EXPECT_EQ(bob[1]["quantity"], 50000);
    EXPECT_EQ(alice.back()["result"], "胜");
    // Each player is told the opponent's return, not their own. Bob's 41600 shares at 12.5 are
    // 520000, and with 800 in cash that is 520800, or 4.16% above the starting 500000. Alice's
    // 50000 shares went from 10 to 12.5, which is the 25.0 bob hears.
    EXPECT_EQ(alice.back()["totalReturnRate"], 4.16);  // 41600 at 12 and 800 cash at 12.5
    EXPECT_EQ(bob.back()["result"], "输");
    EXPECT_EQ(bob.back()["totalReturnRate"], 25.0);
    const auto result = room.take_result();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->winner_openid, "alice");
    EXPECT_EQ(result->user1_rate, 25.0);
    // A result is handed out once, so whoever stores results can ask after every event without
    // saving a battle twice.
    EXPECT_FALSE(room.take_result());
}

TEST(BattleVerdicts, EqualReturnsGiveNobodyTheWin) {
    BattleRoom room("pk2", {"alice", "bob"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 0, f.out);
    room.join(1, 2, 0, f.out);
    room.end(0, false, 0, f.out);
    room.end(1, false, 0, f.out);
    // Neither side traded, so both returns are zero. A win needs a strictly higher return, and a
    // tie is stored with an empty winner.
    EXPECT_EQ(f.to(1).back()["result"], "输");
    EXPECT_EQ(f.to(2).back()["result"], "输");
    EXPECT_EQ(room.take_result()->winner_openid, "");
}

TEST(BattleVerdicts, TheFirstToQuitLosesAndTheOtherHearsTwice) {
    // Quitting outranks returns. The one who stays hears of the win at once but may play on, and
    // the result exists only after that player ends too, which brings the second verdict.
    BattleRoom room("pk3", {"alice", "bob"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 0, f.out);
    room.join(1, 2, 0, f.out);
    room.action(1, "buy", 1, f.out);  // bob would lead on returns
    room.end(1, true, 0, f.out);      // but quits
    ASSERT_EQ(f.to(1).back()["type"], "end");
    EXPECT_EQ(f.to(1).back()["other"], "对手退出");
    EXPECT_EQ(f.to(1).back()["result"], "胜");
    EXPECT_FALSE(room.take_result());  // alice still plays
    room.action(0, "buy", 3, f.out);    // relayed to nobody, still booked
    room.end(0, false, 0, f.out);
    EXPECT_EQ(f.to(1).back()["result"], "胜");  // the second "end"
    // Bob gave up his place by quitting, so the final verdict is not sent to him.
    EXPECT_TRUE(f.to(2).back()["type"] != "end");
    const auto result = room.take_result();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->winner_openid, "alice");
    EXPECT_TRUE(result->user2_quit);
    // Alice bought after bob had left, at 12 with a last close of 12.5, so a rate of zero would
    // mean her later trades were lost.
    EXPECT_NE(result->user1_rate, 0);
}

TEST(BattleVerdicts, APlayerGoneLongerThanTheGraceQuits) {
    BattleRoom room("pk4", {"alice", "bob"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 0, f.out);
    room.join(1, 2, 0, f.out);
    // dropped takes the connection id, not the side: 2 is bob's connection.
    room.dropped(2, 1000);
    room.tick(5000, 10'000, f.out, f.closing);
    EXPECT_TRUE(f.to(1).size() == 1);
    // Gone since 1000 with a grace of 10000, bob counts as having quit at exactly 11000. The tick
    // at 5000 must still leave alice with nothing but her initial state.
    room.tick(11'000, 10'000, f.out, f.closing);
    EXPECT_EQ(f.to(1).back()["other"], "对手退出");
    room.end(0, false, 12'000, f.out);
    EXPECT_EQ(room.take_result()->winner_openid, "alice");
}

TEST(BattleVerdicts, ABotsReturnIsTheServicesOwnAndTheHumanIsAnsweredAtOnce) {
    BattleRoom room("pk5", {"alice", "bot_4"}, small_window(), 0);
    // A bot has no side that a socket could join as, so nobody can connect and play for it.
    EXPECT_FALSE(room.side_of("bot_4"));
    Frames f;
    room.join(0, 1, 0, f.out);
    // No second end is awaited: the room works out the bot's return itself, and the human is told
    // that same figure.
    room.end(0, false, 0, f.out);
    const auto end = f.to(1).back();
    EXPECT_EQ(end["type"], "end");
    EXPECT_EQ(end["totalReturnRate"], room.return_of(1));
    EXPECT_EQ(room.take_result()->user2_openid, "bot_4");
}

TEST(BattleVerdicts, AnUnplayedBattleIsDroppedWithoutARecord) {
    BattleRoom room("pk6", {"alice", "bob"}, small_window(), 0);
    Frames f;
    // Nobody ever joined, so after two minutes the room is finished, yet there is no result to
    // store.
    room.tick(120'000, 10'000, f.out, f.closing);
    EXPECT_TRUE(room.over());
    EXPECT_FALSE(room.take_result());
}

// The small window's 4 bars on the pages' clock, then the grace: 2.5 s + 4 × 3 s + 30 s.
constexpr Millis kPlayMs = 44'500;

TEST(BattleDeadlines, FollowTheLaterPageToStartAndNotATakeover) {
    BattleRoom room("pk7", {"alice", "bob"}, small_window(), 0);
    Frames f;
    // There is no deadline until a first page joins. It then moves with the later page's first
    // join, from 45500 to 47500, and a reconnect must not move it or a player could gain time by
    // connecting again.
    EXPECT_FALSE(room.deadline());  // nobody came: the join allowance rules
    room.join(0, 1, 1000, f.out);
    EXPECT_EQ(room.deadline(), 1000 + kPlayMs);
    room.join(1, 2, 3000, f.out);
    EXPECT_EQ(room.deadline(), 3000 + kPlayMs);
    room.join(1, 3, 20'000, f.out);  // a second connection takes over, the clock stays
    EXPECT_EQ(room.deadline(), 3000 + kPlayMs);
}

// At the deadline a player who never said "end" loses as a quitter, whatever its return; the
// verdict goes to whoever is still connected, and the silent sockets close.
TEST(BattleDeadlines, DecideWithoutSilentPlayers) {
    struct Case {
        const char* name;
        std::vector<int> ending;  // sides that end normally before the deadline
        std::string winner;
        std::vector<ConnectionId> closed;
        std::string alice_hears;  // alice's verdict; "" when she hears none
        std::string bob_hears;
    };
    const std::vector<Case> cases = {
        {"bob silent", {0}, "alice", {2}, "胜", "输"},
        {"alice silent", {1}, "bob", {1}, "输", "胜"},
        {"both silent", {}, "", {1, 2}, "输", "输"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRoom room("pk8", {"alice", "bob"}, small_window(), 0);
        Frames f;
        room.join(0, 1, 0, f.out);
        room.join(1, 2, 0, f.out);
        room.action(1, "buy", 1, f.out);  // bob leads on returns: silence still loses
        // Sides listed in ending finish at 20000, well before the deadline, and the others never
        // say a word.
        for (const int side : c.ending) room.end(side, false, 20'000, f.out);
        // The count is taken after the normal ends, so the tick one millisecond before the
        // deadline can be shown to send nothing new.
        const auto heard = f.out.size();
        room.tick(kPlayMs - 1, 10'000, f.out, f.closing);
        EXPECT_EQ(f.out.size(), heard);
        EXPECT_FALSE(room.take_result());
        room.tick(kPlayMs, 10'000, f.out, f.closing);
        const auto result = room.take_result();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->winner_openid, c.winner);
        // In every case here a player who does not win was silent, so each quit flag is simply the
        // opposite of having won. With both silent the winner is empty and both flags are set.
        EXPECT_EQ(result->user1_quit, c.winner != "alice");
        EXPECT_EQ(result->user2_quit, c.winner != "bob");
        // Only silent connections are closed; a player who ended normally stays connected to read
        // the verdict.
        EXPECT_EQ(f.closing, c.closed);
        for (const auto& [id, verdict] : {std::pair{ConnectionId(1), c.alice_hears}, {ConnectionId(2), c.bob_hears}}) {
            const auto last = f.to(id).back();
            EXPECT_EQ(last["type"], "end");
            EXPECT_EQ(last["result"], verdict);
        }
        EXPECT_TRUE(room.over());
    }
}

TEST(BattleDeadlines, PassWithoutASecondVerdictAfterANormalEnd) {
    BattleRoom room("pk9", {"alice", "bob"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 0, f.out);
    room.join(1, 2, 0, f.out);
    room.end(0, false, 40'000, f.out);
    room.end(1, false, 41'000, f.out);
    // Taking the result here empties the room's record, so the last check shows that the late tick
    // did not make a new one.
    ASSERT_TRUE(room.take_result());
    const auto heard = f.out.size();
    room.tick(kPlayMs + 60'000, 10'000, f.out, f.closing);
    EXPECT_EQ(f.out.size(), heard);
    EXPECT_TRUE(f.closing.empty());
    EXPECT_FALSE(room.take_result());
}

TEST(BattleDeadlines, GiveTheBotTheWinOverASilentHuman) {
    BattleRoom room("pk10", {"alice", "bot_4"}, small_window(), 0);
    Frames f;
    room.join(0, 1, 5000, f.out);
    // Only the human's join at 5000 sets the clock, which puts the deadline at 49500; the bot
    // never joins and never delays it.
    room.tick(5000 + kPlayMs, 10'000, f.out, f.closing);
    EXPECT_EQ(f.to(1).back()["result"], "输");
    // The bot has no connection, so the human's is the only one to close.
    EXPECT_EQ(f.closing, std::vector<ConnectionId>{1});
    EXPECT_EQ(room.take_result()->winner_openid, "bot_4");
}

}  // namespace
