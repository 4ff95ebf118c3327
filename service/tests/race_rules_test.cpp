// The race's pure rules: ranking and prizes, the replay of reported trades, room settings.
#include <gtest/gtest.h>

#include "race/race_replay.h"
#include "race/room_rules.h"
#include "race/settlement.h"

namespace {

using race::Entrant;

// One row of the settlement table. `ranks` and `rewards` follow the order of `entrants`, not the
// finishing order, so row i of each speaks of the same player.
struct SettlementCase {
    const char* name;
    std::vector<Entrant> entrants;
    std::int64_t fee;
    bool refunded;
    // 0 stands for an entrant without a rank, as a quitter has.
    std::vector<int> ranks;               // per entrant
    std::vector<std::int64_t> rewards;    // per entrant
};

// n humans finishing in the order given, the first (the host) free, the others paying `ticket`.
std::vector<Entrant> field(int players, std::int64_t ticket) {
    // Each later player returns one point less, so the list is already in rank order and expected
    // ranks read 1, 2, 3. With 8 players at 20 the pool is 7 * 20 = 140, as the host pays nothing.
    std::vector<Entrant> list;
    for (int i = 0; i < players; ++i)
        list.push_back({"p" + std::to_string(i), false, true, 10.0 - i, 60'000, i + 1, i == 0 ? 0 : ticket});
    return list;
}

// An entrant that never finished: the second flag is false and return and time are zero. Its
// ticket still counts towards the pool.
Entrant quitter(std::string id, std::int64_t ticket, int order) {
    return {std::move(id), false, false, 0, 0, order, ticket};
}

TEST(RaceSettlement, RanksAndShares) {
    // The expected prizes fit weights of 40, 25, 15, 10 and 10 percent, each share rounded down
    // and what is left over given to the best human. Eight at 20: pool 140, fee 14, so 126 is
    // shared as 50, 31, 18, 12, 12, which makes 123, and the missing 3 lift the first to 53. In
    // the bot case 36 is shared: the weights start at the best human, so rank 2 gets 14 and rank 3
    // gets 9, and the unused 13 bring rank 2 to 27.
    std::vector<SettlementCase> cases = {
        {"eight at 20 points: the worked example", field(8, 20), 14, false,
         {1, 2, 3, 4, 5, 6, 7, 8}, {53, 31, 18, 12, 12, 0, 0, 0}},
        {"the host alone: nothing to share", field(1, 20), 0, false, {1}, {0}},
        {"two: the first two weights, the rest to rank 1", field(2, 10), 1, false, {1, 2}, {7, 2}},
        {"three at 10", field(3, 10), 2, false, {1, 2, 3}, {12, 4, 2}},
        {"ten at 50: odd remainder to rank 1", field(10, 50), 45, false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {164, 101, 60, 40, 40, 0, 0, 0, 0, 0}},
        {"equal returns: the shorter time first",
         {{"slow", false, true, 5, 90'000, 1, 0}, {"fast", false, true, 5, 30'000, 2, 20}}, 2,
         false, {2, 1}, {4, 14}},
        {"equal returns and times: the earlier entry first",
         {{"late", false, true, 5, 30'000, 7, 20}, {"early", false, true, 5, 30'000, 3, 20}}, 4,
         false, {2, 1}, {9, 27}},
        {"a bot ranks but takes no prize",
         {{"bot_3", true, true, 50, 300'000, 9, 0}, {"a", false, true, 5, 1, 1, 20},
          {"b", false, true, 1, 1, 2, 20}},
         4, false, {1, 2, 3}, {0, 27, 9}},
        {"a quitter is unranked and its ticket stays in the pool",
         {{"a", false, true, -3, 1, 1, 0}, quitter("q", 50, 2)}, 5, false, {1, 0}, {45, 0}},
        {"nobody finished: every ticket back",
         {quitter("a", 0, 1), quitter("b", 20, 2), quitter("c", 20, 3)}, 0, true, {0, 0, 0},
         {0, 0, 0}},
        {"only bots finished: every ticket back",
         {{"bot_4", true, true, 3, 1, 5, 0}, quitter("b", 20, 1)}, 0, true, {1, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        // The table is one test, so without the trace a failed check would not tell which row it
        // came from.
        SCOPED_TRACE(c.name);
        const auto result = race::settle(c.entrants);
        EXPECT_EQ(result.fee, c.fee);
        EXPECT_EQ(result.refunded, c.refunded);
        // Both sums run over all entrants of one case and feed the balance check after the loop.
        std::int64_t paid = 0, tickets = 0;
        for (std::size_t i = 0; i < c.entrants.size(); ++i) {
            EXPECT_EQ(result.placings[i].rank, c.ranks[i]) << c.entrants[i].openid;
            EXPECT_EQ(result.placings[i].reward, c.rewards[i]) << c.entrants[i].openid;
            // Refunds are all or nothing: outside a refunded race each must be 0, and in one each
            // player gets back exactly the own ticket, which is 0 for the host.
            EXPECT_EQ(result.placings[i].refund, c.refunded ? c.entrants[i].ticket : 0);
            paid += result.placings[i].reward + result.placings[i].refund;
            tickets += c.entrants[i].ticket;
        }
        // No point is made or lost: what is not the fee goes back to the players.
        EXPECT_EQ(paid + result.fee, tickets);
    }
}

// Tests the split alone, without fee or ranking. The sum of the shares must equal the shared
// amount whenever there is a winner.
TEST(RaceSettlement, PrizeSharesFollowTheWeightsAndGiveTheRemainderToRankOne) {
    struct Case {
        std::int64_t shared;
        int winners;
        std::vector<std::int64_t> shares;
    };
    // At most five places are paid, so 8 winners give the same five shares as 5 do. For 9 points
    // and 3 winners the rounded shares are 3, 2 and 1, and the 3 points left make the first 6. A
    // pool of 0 still gives one zero per winner, while no winners give an empty list.
    for (const auto& c : std::vector<Case>{{126, 8, {53, 31, 18, 12, 12}},
                                           {126, 5, {53, 31, 18, 12, 12}},
                                           {126, 1, {126}},
                                           {9, 3, {6, 2, 1}},
                                           {0, 4, {0, 0, 0, 0}},
                                           {100, 0, {}}}) {
        EXPECT_EQ(race::prize_shares(c.shared, c.winners), c.shares) << c.shared << "/" << c.winners;
    }
}

class RaceReplay : public ::testing::Test {
  protected:
    // Bar 0 is history; the race plays bars 1 to 5.
    realtime::BarCloses market{{10.0, 10.0, 10.5, 11.55, 11.0, 12.0}, 0.1};
    // One date per close, at the same index: 20240103 is bar 1 and 20240108 is bar 4. The weekend
    // before the latter means bars cannot be counted from dates by arithmetic.
    std::vector<int> dates{20240102, 20240103, 20240104, 20240105, 20240108, 20240109};
    // Built from `market` and `dates`, so it must stay declared after both: members are
    // initialised in order of declaration.
    race::RaceBars bars{market, dates, 1, 5};

    // Starts each race with 100000 in cash. `valued` is the bar at which the time ran out and
    // defaults to the last bar of the race.
    race::Replay run(std::vector<race::ReportedTrade> trades, int valued = 5) {
        return race::replay(bars, 100000, trades, valued);
    }
};

TEST_F(RaceReplay, BooksSizedTradesAtTheServiceCloses) {
    using realtime::Side;
    struct Case {
        const char* name;
        std::vector<race::ReportedTrade> trades;
        int valued;
        double rate;
        int refused;
    };
    // Rates are percent of the 100000 start. Buying 5000 at 10 and holding to 12 gains 10000,
    // hence 10. Selling 2500 of them at 10.5 gains 1250 and the rest 5000, hence 6.25. Bar 3
    // closes at 11.55, which is 10.5 plus the full 10 percent, so buying there is refused. A
    // refused trade is counted and skipped while the others stand: after the oversized sale the
    // 100 shares are still held and gain 50, hence 0.05.
    const std::vector<Case> cases = {
        {"no trades", {}, 5, 0, 0},
        {"buy 5000 at 10, hold to 12", {{Side::buy, 1, 5000}}, 5, 10.0, 0},
        {"buy, sell part, value the rest", {{Side::buy, 1, 5000}, {Side::sell, 2, 2500}}, 5, 6.25, 0},
        {"a sale of odd shares is allowed", {{Side::buy, 1, 300}, {Side::sell, 2, 75}}, 2, 0.15, 0},
        {"time up at bar 2: valued there", {{Side::buy, 1, 5000}}, 2, 2.5, 0},
        {"valued no earlier than the last trade", {{Side::buy, 1, 5000}, {Side::sell, 4, 5000}}, 1, 5.0, 0},
        {"buy beyond the cash is refused", {{Side::buy, 1, 10100}}, 5, 0, 1},
        {"odd lots are refused", {{Side::buy, 1, 150}}, 5, 0, 1},
        {"two trades on one bar: the second refused", {{Side::buy, 1, 100}, {Side::sell, 1, 100}}, 1, 0, 1},
        {"selling more than held is refused", {{Side::buy, 1, 100}, {Side::sell, 2, 200}}, 2, 0.05, 1},
        {"limit-up bar: no buy", {{Side::buy, 3, 100}}, 5, 0, 1},
        {"history bars are not the race", {{Side::buy, 0, 100}}, 5, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run(c.trades, c.valued);
        EXPECT_DOUBLE_EQ(result.rate, c.rate);
        EXPECT_EQ(result.refused, c.refused);
    }
}

TEST_F(RaceReplay, ReadsReportedTradesByDate) {
    // Dates may come as text or as a number. Five entries must fall out: the sale on 20240102,
    // which is bar 0 and before the race, the unknown action, the negative share count, the date
    // with dashes and the entry that is no object.
    const auto list = nlohmann::json::parse(R"([
        {"action": "buy", "date": "20240103", "shares": 500},
        {"action": "sell", "date": 20240108, "shares": 200},
        {"action": "sell", "date": "20240102", "shares": 100},
        {"action": "hold", "date": "20240104", "shares": 100},
        {"action": "buy", "date": "20240105", "shares": -100},
        {"action": "buy", "date": "2024-01-05", "shares": 100},
        "junk"])");
    int dropped = 0;
    const auto trades = race::read_trades(list, bars, &dropped);
    // Stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0].bar, 1);
    EXPECT_EQ(trades[0].shares, 500);
    EXPECT_EQ(trades[1].side, realtime::Side::sell);
    EXPECT_EQ(trades[1].bar, 4);
    EXPECT_EQ(dropped, 5);
    // An object in place of the list yields no trades rather than an exception. The counter
    // argument may be left out.
    EXPECT_TRUE(race::read_trades(nlohmann::json::object(), bars).empty());
}

TEST(RaceRoomRules, SettingsOutsideTheChoicesAreNamed) {
    const store::RaceRoomSettings good{"比赛房间", "", 0, 100000, 20, 5, 8, 5, 2, 20, ""};
    EXPECT_EQ(race::settings_problem(good), std::nullopt);
    // `field` is the name the check must report. `spoil` is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    struct Case {
        const char* field;
        void (*spoil)(store::RaceRoomSettings&);
    };
    // Each row breaks one rule on settings that otherwise pass, so the reported name can only come
    // from that change. The last row leaves the points at 20 and changes the entry type: it is the
    // points that are then named.
    const std::vector<Case> cases = {
        {"title", [](auto& s) { s.title = ""; }},
        {"title", [](auto& s) { s.title = std::string(31, 'a'); }},
        {"notice", [](auto& s) { s.notice = std::string(201, 'a'); }},
        {"type", [](auto& s) { s.type = 2; }},
        {"init_capital", [](auto& s) { s.init_capital = 1; }},
        {"duration_days", [](auto& s) { s.duration_days = 30; }},
        {"duration_minutes", [](auto& s) { s.duration_minutes = 60; }},
        {"max_players", [](auto& s) { s.max_players = 9; }},
        {"wait_minutes", [](auto& s) { s.wait_minutes = 0; }},
        {"entry_points", [](auto& s) { s.entry_points = 1000; }},
        {"entry_points", [](auto& s) { s.enter_type = 0; }},  // a free room charges nothing
    };
    for (const auto& c : cases) {
        auto settings = good;
        c.spoil(settings);
        EXPECT_EQ(race::settings_problem(settings), std::optional<std::string>(c.field));
    }
    // Thirty Chinese characters are thirty, not ninety.
    auto chinese = good;
    // The loop appends, so the old title has to go first. Thirty is the longest title allowed, as
    // 31 letters fail in the table above.
    chinese.title.clear();
    for (int i = 0; i < 30; ++i) chinese.title += "赛";
    EXPECT_EQ(race::settings_problem(chinese), std::nullopt);
}

TEST(RaceRoomRules, TheDayBeginsAtMidnightChinaTime) {
    // 2026-12-16 00:30 in China is 2026-12-15 16:30 UTC.
    const std::int64_t china_half_past = 1797352200;
    // The UTC day began sixteen and a half hours earlier, so a cut at UTC midnight would fail
    // here.
    EXPECT_EQ(race::china_day_start(china_half_past), china_half_past - 30 * 60);
    EXPECT_EQ(race::china_time_text(china_half_past), "2026-12-16 00:30");
    // Zero is treated as no time at all and gives empty text, not a date in 1970.
    EXPECT_EQ(race::china_time_text(0), "");
}

}  // namespace
