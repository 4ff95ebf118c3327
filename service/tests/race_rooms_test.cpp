// Race rooms over the real SQLite store: tickets and refunds through the ledger, and the
// "/race" hall driven frame by frame with a clock the test sets.
#include <gtest/gtest.h>

#include "outbox_frames.h"
#include "realtime/race_hall.h"
#include "service_process.h"
#include "store/store.h"

namespace service_test {
namespace {

using nlohmann::json;
using realtime::ConnectionId;
using realtime::Millis;

// The store counts in seconds and the hall in milliseconds; the tests derive both from this one
// moment.
constexpr std::int64_t kCreated = 1'800'000'000;  // unix seconds

// The users are made by member initializers that call user(), so the store has to be declared
// before them. Their points suit the usual ticket of 20: Bob with 30 can pay once, Carol with 5
// cannot, and Alice with 0 can only be a host, who needs no ticket.
class RaceRooms : public ::testing::Test {
  protected:
    TempDir dir;
    store::Store store = store::open_sqlite_store(dir.path() / "service.db");
    store::RaceStore& races = *store.races;
    store::UserRecord alice = user("alice", 0);
    store::UserRecord bob = user("bob", 30);
    store::UserRecord carol = user("carol", 5);

    // Points are given by posting to the ledger, so they count like earned ones. The key contains
    // the name, which makes each user's gift an entry of its own.
    store::UserRecord user(const std::string& name, std::int64_t points) {
        auto record = *store.accounts->create_account({"o" + name, name, "hash", name, "", "", "[]", 0});
        if (points > 0)
            store.ledger->post({record.id, "earned", points, "test", "gift:" + name, kCreated});
        return record;
    }
    static store::NewRaceMember player(const store::UserRecord& u) {
        return {u.id, u.openid, u.nickname, ""};
    }
    // Alice hosts every room. The defaults are a ticket of 20 and 8 places; entry_points of 0
    // makes a free room, which also switches the pay setting from 2 to 0. Later tests build on the
    // fixed values: 100000 in starting funds, 20 trading days and 5 minutes of racing.
    store::RaceRoom room(int entry_points = 20, int max_players = 8) {
        store::RaceRoomSettings settings{"比赛房间", "", 0, 100000, 20, 5, max_players, 1,
                                         entry_points > 0 ? 2 : 0, entry_points, ""};
        return races.create_room(settings, player(alice), kCreated);
    }
    std::int64_t balance(const store::UserRecord& u) { return store.ledger->balance(u.id); }
    // The pointer leads into the list that was passed in, so with a temporary list it may be used
    // only within the same expression. Null means the user is not a member.
    const store::RaceMember* member(const std::vector<store::RaceMember>& list,
                                    const store::UserRecord& u) {
        for (const auto& m : list)
            if (m.openid == u.openid) return &m;
        return nullptr;
    }
};

TEST_F(RaceRooms, TheHostSitsInSeatOneWithoutATicket) {
    const auto created = room();
    EXPECT_EQ(created.room_no.size(), 6u);
    EXPECT_EQ(created.member_count, 1);
    const auto members = races.members(created.id);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].openid, alice.openid);
    EXPECT_EQ(members[0].seat_no, 1);
    EXPECT_EQ(members[0].paid_points, 0);
    // The host can neither buy a ticket nor leave; the only way out is to dissolve the room.
    EXPECT_EQ(races.enter(created.id, player(alice), kCreated), store::EntryOutcome::host);
    EXPECT_EQ(races.leave(created.id, alice.id, kCreated), store::RefundOutcome::host);
}

TEST_F(RaceRooms, EachEntryPaysOnceAndEachLeavePaysBackOnce) {
    const auto id = room().id;
    EXPECT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    // 30 minus the ticket of 20.
    EXPECT_EQ(balance(bob), 10);
    EXPECT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::already);
    // The repeated entry is answered without a second charge.
    EXPECT_EQ(balance(bob), 10);
    // One ticket, since the host put nothing in.
    EXPECT_EQ(races.find_room(id)->prize_pool, 20);
    EXPECT_EQ(races.leave(id, bob.id, kCreated), store::RefundOutcome::refunded);
    EXPECT_EQ(races.leave(id, bob.id, kCreated), store::RefundOutcome::not_member);
    EXPECT_EQ(balance(bob), 30);
    // Coming back is a new ticket, not the old one found already paid.
    EXPECT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    EXPECT_EQ(balance(bob), 10);
    // Bob gets seat 2 again, so a seat given up is free for the next entry.
    EXPECT_EQ(member(races.members(id), bob)->seat_no, 2);
    // Too few points: refused, and nothing is written.
    EXPECT_EQ(races.enter(id, player(carol), kCreated), store::EntryOutcome::no_points);
    EXPECT_EQ(balance(carol), 5);
    EXPECT_EQ(member(races.members(id), carol), nullptr);
    // Dissolving pays every ticket back, once.
    EXPECT_TRUE(races.dissolve(id, "host", kCreated));
    // The second call reports that there was nothing left to dissolve, and Bob's balance stays at
    // 30 instead of growing to 50.
    EXPECT_FALSE(races.dissolve(id, "host", kCreated));
    EXPECT_EQ(balance(bob), 30);
    EXPECT_EQ(races.find_room(id)->status, store::kRaceDissolved);
    // Carol still has too few points, but a closed room is reported first.
    EXPECT_EQ(races.enter(id, player(carol), kCreated), store::EntryOutcome::not_open);
}

TEST_F(RaceRooms, AFullRoomTakesNoOneElse) {
    // Free entry and two places: the host and Carol fill the room, and Bob's refusal cannot be
    // about points.
    const auto id = room(0, 2).id;
    EXPECT_EQ(races.enter(id, player(carol), kCreated), store::EntryOutcome::entered);
    EXPECT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::full);
    EXPECT_EQ(races.enter(999, player(bob), kCreated), store::EntryOutcome::no_room);
}

TEST_F(RaceRooms, ListsByScope) {
    const auto open = room();
    const auto ended = room();
    races.dissolve(ended.id, "host", kCreated + 10);
    const auto old = room();
    // The end is set two days back, which puts this room outside the one-day window used below.
    races.dissolve(old.id, "host", kCreated - 2 * 24 * 3600);
    const auto since = kCreated - 24 * 3600;
    EXPECT_EQ(races.count_rooms(store::RaceScope::open, since), 1);
    // The window applies to ended rooms, so the old one drops out here; the scope of all rooms
    // ignores it and counts three.
    EXPECT_EQ(races.count_rooms(store::RaceScope::ended, since), 1);
    EXPECT_EQ(races.count_rooms(store::RaceScope::all, since), 3);
    const auto page = races.list_rooms(store::RaceScope::all, since, 2, 0);
    // The total covers every match, not just the page of two.
    EXPECT_EQ(page.total, 3);
    ASSERT_EQ(page.rooms.size(), 2u);
    // The three rooms share one creation time, so the order cannot rest on that alone; the room
    // made last still comes first.
    EXPECT_EQ(page.rooms[0].id, old.id);  // newest first
    EXPECT_EQ(races.find_room_by_no(open.room_no)->id, open.id);
}

// The hall with a fake clock and a made-up stock: 21 bars after one bar of history.
class RaceHallTest : public RaceRooms {
  protected:
    Millis now = kCreated * 1000;
    // Frames pile up here for the whole test and reading does not remove them, so a count covers
    // everything sent to that connection since the start.
    realtime::Outbox out;
    // The hall does not close connections itself; it lists here the ones that should be closed.
    realtime::Closing closing;
    // The hall gets the store, a function that picks the stock and its days, and one that makes
    // bots. The last two are replaced here, so prices and bot names are known in advance.
    realtime::RaceHall hall{{&races,
                             [](const store::RaceRoom& room) {
                                 realtime::BattleWindow window;
                                 window.stock_code = "600000.SH";
                                 window.stock_name = "浦发银行";
                                 window.new_start_date = 20230701;
                                 window.start_date = 20240101;
                                 for (int i = 0; i <= room.settings.duration_days; ++i) {
                                     // Prices climb by 0.1 a day from 10.0, so a 20-day race has
                                     // 21 closes and ends at 12.0. The ranking test depends on
                                     // these two prices.
                                     window.market.closes.push_back(10.0 + i * 0.1);
                                     // Plain addition on a date number works only within a month;
                                     // 20 days end at 20240121.
                                     window.dates.push_back(20240101 + i);
                                 }
                                 window.start_index = 0;
                                 window.end_index = room.settings.duration_days;
                                 window.end_date = window.dates.back();
                                 return std::optional(window);
                             },
                             [](const std::string& openid) {
                                 // The bot has user id 0 and so no account behind it.
                                 return store::NewRaceMember{0, openid, "机器人", ""};
                             }}};

    // The user passed here stands for the one the connection was opened as, while the frame may
    // name anybody. Tests use the difference to send forged frames.
    void send(ConnectionId connection, const store::UserRecord& u, std::int64_t room_id, json frame) {
        hall.frame(connection, u.openid, room_id, frame, now, out, closing);
    }
    void join(ConnectionId connection, const store::UserRecord& u, std::int64_t room_id) {
        send(connection, u, room_id, {{"type", "joinRace"}, {"room_id", room_id}, {"openid", u.openid}});
    }
    std::vector<json> take(ConnectionId connection, const std::string& type) {
        std::vector<json> found;
        for (const auto& frame : frames_to(out, connection))
            if (frame["type"] == type) found.push_back(frame);
        return found;
    }
    // Moves the clock for good: frames sent afterwards carry the new time too.
    void tick_at(Millis at) {
        now = at;
        hall.tick(now, out, closing);
    }
    bool closed(ConnectionId connection) {
        return std::find(closing.begin(), closing.end(), connection) != closing.end();
    }
};

TEST_F(RaceHallTest, OnlyMembersMayJoinAndOnlyTheHostMayForceTheStart) {
    // The room is free, so Carol is turned away for not having entered and not for lack of points.
    const auto id = room(0).id;
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    join(3, carol, id);
    ASSERT_EQ(take(3, "raceTimeout").size(), 1u);
    EXPECT_EQ(take(3, "raceTimeout")[0]["msg"], "你未报名本房间");
    // The refusal also ends the connection.
    EXPECT_TRUE(closed(3));

    join(1, alice, id);
    const auto joined = take(1, "joined");
    ASSERT_EQ(joined.size(), 1u);
    // Bob has entered but is not connected yet, so Alice is told to wait.
    EXPECT_EQ(joined[0]["waitSeconds"], 60);
    EXPECT_EQ(joined[0]["room"]["id"], id);
    // A frame naming another user is forged and dropped; a guest's start is ignored.
    send(2, bob, id, {{"type", "joinRace"}, {"room_id", id}, {"openid", alice.openid}});
    // The forged frame gets no reply, and the same connection can still join properly in the next
    // line.
    EXPECT_TRUE(take(2, "joined").empty());
    join(2, bob, id);
    // Everyone entered is here: the race starts at once.
    ASSERT_EQ(take(1, "raceStart").size(), 1u);
    EXPECT_EQ(races.find_room(id)->status, store::kRaceRunning);
}

TEST_F(RaceHallTest, TheHostAloneStartsWithABotAndAGuestCannotForce) {
    const auto id = room(0).id;
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    join(1, alice, id);
    // Alice names Bob as the sender, and the frame is dropped for it.
    send(1, alice, id, {{"type", "danmaku"}, {"text", "冲呀！"}, {"sender", bob.openid}});
    EXPECT_TRUE(take(1, "danmaku").empty());
    send(1, alice, id, {{"type", "forceStart"}});
    EXPECT_EQ(take(1, "forceStartNotice").size(), 1u);
    const auto start = take(1, "raceStart");
    ASSERT_EQ(start.size(), 1u);
    // Exactly five minutes, because the test's clock has not moved since the start.
    EXPECT_EQ(start[0]["remainingMs"], 5 * 60'000);
    EXPECT_EQ(start[0]["state"]["funds"], 100000);
    EXPECT_EQ(start[0]["stockInfo"]["startDate"], "20240101");
    const auto& players = start[0]["players"];
    int bots = 0;
    // Only Alice was waiting, so one bot is added for her to race against.
    for (const auto& p : players) bots += p["isBot"].get<bool>() ? 1 : 0;
    EXPECT_EQ(bots, 1);
    // bob entered but was not in the waiting area: he may still come during the race.
    join(2, bob, id);
    // A late member is sent the start frame directly.
    EXPECT_EQ(take(2, "raceStart").size(), 1u);
}

TEST_F(RaceHallTest, ChatCarriesTheServiceSenderAndForcingIsTheHostsAlone) {
    const auto id = room(0).id;
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    // Carol enters but never connects. Without her the race would start as soon as Bob joins, and
    // there would be no waiting area to test.
    ASSERT_EQ(races.enter(id, player(carol), kCreated), store::EntryOutcome::entered);
    join(1, alice, id);
    join(2, bob, id);
    send(2, bob, id, {{"type", "forceStart"}});
    EXPECT_TRUE(take(1, "raceStart").empty());
    // A guest's attempt is ignored silently: no race and no notice.
    EXPECT_TRUE(take(2, "forceStartNotice").empty());
    send(2, bob, id, {{"type", "danmaku"}, {"text", "冲呀！"}});
    const auto chat = take(1, "danmaku");
    ASSERT_EQ(chat.size(), 1u);
    // Bob's frame had no sender; the service fills in the openid and nickname of the connection's
    // user.
    EXPECT_EQ(chat[0]["sender"], bob.openid);
    EXPECT_EQ(chat[0]["senderNick"], "bob");
    // The sender gets no copy of his own message.
    EXPECT_TRUE(take(2, "danmaku").empty());
}

// Nobody ever connects to this room, so the tick has to find it in the store and not among the
// waiting areas.
TEST_F(RaceHallTest, RoomsNotStartedInThirtyMinutesAreDissolvedWithRefunds) {
    const auto id = room(20).id;
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    tick_at((kCreated + 29 * 60) * 1000);
    // At 29 minutes nothing has happened yet: the room is open and the ticket is still paid.
    EXPECT_EQ(races.find_room(id)->status, store::kRacePreparing);
    EXPECT_EQ(balance(bob), 10);
    tick_at((kCreated + 30 * 60 + 6) * 1000);
    EXPECT_EQ(races.find_room(id)->status, store::kRaceDissolved);
    EXPECT_EQ(balance(bob), 30);
}

TEST_F(RaceHallTest, AWholeRaceIsRankedFromTheReplayedTradesAndSettled) {
    const auto id = room(20).id;
    // Exactly one ticket's worth, so Dan is at 0 once he has entered.
    auto dan = user("dan", 20);
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    ASSERT_EQ(races.enter(id, player(dan), kCreated), store::EntryOutcome::entered);
    join(1, alice, id);
    join(2, bob, id);
    join(3, dan, id);
    ASSERT_EQ(take(3, "raceStart").size(), 1u);
    // bob claims a huge return with no trades; alice really bought low and held to the end.
    now += 10'000;
    // The claimed rate of 99 counts for nothing: the trades are replayed, and an empty list gives
    // 0.
    send(2, bob, id, {{"type", "finish"}, {"openid", bob.openid}, {"final_rate", 99.0},
                      {"trades", json::array()}, {"last_date", "20240121"}});
    // Alice claims less than she made. 9900 shares at 10.0 cost 99000 and leave 1000 in cash; at
    // 12.0 they are worth 118800, together 119800, which is 19.8 percent above the 100000 she
    // began with.
    send(1, alice, id, {{"type", "finish"}, {"openid", alice.openid}, {"final_rate", 1.0},
                        {"trades", {{{"action", "buy"}, {"date", "20240101"}, {"shares", 9900}}}},
                        {"last_date", "20240121"}});
    // Two have reported, but Dan is still racing, so the result has to wait. His quitting is what
    // completes it.
    EXPECT_TRUE(take(1, "raceResult").empty());
    send(3, dan, id, {{"type", "quit"}, {"openid", dan.openid}});
    const auto result = take(1, "raceResult");
    ASSERT_EQ(result.size(), 1u);
    const auto& ranking = result[0]["ranking"];
    ASSERT_EQ(ranking.size(), 3u);
    EXPECT_EQ(ranking[0]["openid"], alice.openid);
    EXPECT_EQ(ranking[0]["rank"], 1);
    EXPECT_DOUBLE_EQ(ranking[0]["final_rate"].get<double>(), 19.8);
    EXPECT_EQ(ranking[1]["openid"], bob.openid);
    EXPECT_DOUBLE_EQ(ranking[1]["final_rate"].get<double>(), 0.0);
    EXPECT_EQ(ranking[2]["openid"], dan.openid);
    // Whoever leaves is listed last with rank 0 and gets no share of the pool.
    EXPECT_EQ(ranking[2]["rank"], 0);
    EXPECT_EQ(ranking[2]["status"], store::kMemberLeft);
    // Pool 40, fee 4: 36 shared as 14 + 9, the rest to rank 1.
    EXPECT_EQ(balance(alice), 27);
    EXPECT_EQ(balance(bob), 10 + 9);
    // Quitting during the race does not give the ticket back.
    EXPECT_EQ(balance(dan), 0);
    EXPECT_EQ(races.find_room(id)->status, store::kRaceEnded);
}

TEST_F(RaceHallTest, TimeUpAndLongAbsencesEndTheRace) {
    const auto id = room(20).id;
    ASSERT_EQ(races.enter(id, player(bob), kCreated), store::EntryOutcome::entered);
    join(1, alice, id);
    join(2, bob, id);
    // The race began when Bob joined and the clock has not moved, so this is also its starting
    // time.
    const Millis start = now;
    hall.closed(2, now, out);  // bob vanishes
    // Bob has now been away for 31 seconds; by the end of the test he counts as having left.
    tick_at(start + 31'000);
    tick_at(start + 5 * 60'000);
    EXPECT_EQ(take(1, "raceTimeUp").size(), 1u);
    // When time runs out, Alice is told but still has a while to report, so there is no result
    // yet.
    EXPECT_TRUE(take(1, "raceResult").empty());
    tick_at(start + 5 * 60'000 + 31'000);  // alice never reports either
    const auto result = take(1, "raceResult");
    ASSERT_EQ(result.size(), 1u);
    // Nobody finished: the ticket goes back.
    EXPECT_EQ(balance(bob), 30);
    // With no finisher, everyone in the ranking is marked as having left.
    for (const auto& m : result[0]["ranking"]) EXPECT_EQ(m["status"], store::kMemberLeft);
}

// A restart loses what the hall keeps in memory, so the clean-up works from the store alone and
// the hall object takes no part in it.
TEST_F(RaceHallTest, ARaceCutByARestartIsDissolvedWithRefunds) {
    const auto waiting = room(20).id;
    const auto running = room(20).id;
    ASSERT_EQ(races.enter(running, player(bob), kCreated), store::EntryOutcome::entered);
    join(1, alice, running);
    join(2, bob, running);
    ASSERT_EQ(races.find_room(running)->status, store::kRaceRunning);
    // The return value is the number of races ended. Only the running one counts; a room still
    // waiting has lost nothing and stays open.
    EXPECT_EQ(realtime::end_interrupted_races(races, kCreated + 60), 1);
    EXPECT_EQ(races.find_room(running)->status, store::kRaceDissolved);
    EXPECT_EQ(races.find_room(running)->end_reason, "restart");
    EXPECT_EQ(races.find_room(waiting)->status, store::kRacePreparing);
    // Bob had paid 20 of his 30 points, and the dissolved race gives them back.
    EXPECT_EQ(balance(bob), 30);
}

}  // namespace
}  // namespace service_test
