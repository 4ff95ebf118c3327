/*
 * Keeps race rooms, their members and the points that move with them in SQLite. A room waits in
 * status 0, goes to 1 through start, and is closed by settle from 1 or by dissolve from 0 or 1;
 * each of these checks the current status, so a repeated call changes nothing. Tickets, refunds
 * and rewards are posted to the ledger on the same connection and in the same transaction as the
 * member rows, so both change together or not at all.
 */
#include <sodium.h>

#include <cstdio>

#include "ledger/ledger.h"
#include "store/sqlite/sqlite_backends.h"
#include "store/store_error.h"

namespace store {

// The entry number keeps a player's tickets apart: the first entry to room 7 gives
// race:7:ticket:1, and coming back after leaving gives race:7:ticket:2. The player isn't part of
// the text, so two players' first tickets read the same.
std::string race_ticket_reference(std::int64_t room_id, int entry) {
    return "race:" + std::to_string(room_id) + ":ticket:" + std::to_string(entry);
}
std::string race_refund_reference(std::int64_t room_id, int entry) {
    return "race:" + std::to_string(room_id) + ":refund:" + std::to_string(entry);
}
std::string race_prize_reference(std::int64_t room_id) {
    return "race:" + std::to_string(room_id) + ":prize";
}

namespace sqlite {

namespace {

// read_room reads these by position, so a change here must be made there and in kMemberColumn too.
// Members who left have status 3 and aren't counted; the pool sums paid_points over all rows,
// which works because leaving sets theirs to 0. The trailing space separates the list from the
// FROM that follows.
#define ROOM_COLUMNS                                                                             \
    "r.id, r.room_no, r.title, r.notice, r.type, r.init_capital, r.duration_days, "              \
    "r.duration_minutes, r.max_players, r.wait_minutes, r.enter_type, r.entry_points, "          \
    "r.stock_choice, r.status, r.creator_id, r.creator_openid, r.creator_nickname, "             \
    "r.created_at, r.started_at, r.ended_at, r.end_reason, r.stock_code, r.stock_name, "         \
    "r.new_start_date, r.start_date, r.end_date, "                                               \
    "(SELECT COUNT(*) FROM race_members m WHERE m.room_id = r.id AND m.status <> 3), "           \
    "(SELECT COALESCE(SUM(m.paid_points), 0) FROM race_members m WHERE m.room_id = r.id) "
// Read by position in read_member. Bots are stored with a null user_id, which comes out as 0 here,
// so 0 means there is no account to post points to.
#define MEMBER_COLUMNS                                                                           \
    "m.id, m.room_id, COALESCE(m.user_id, 0), m.openid, m.nickname, m.avatar_url, m.seat_no, "   \
    "m.status, m.rank, m.final_rate, m.finish_ts, m.reward_points, m.paid_points, m.entries, "   \
    "m.entry_order, m.is_bot "

// ROOM_COLUMNS fills positions 0 to 27: 26 columns of the room and two subqueries.
constexpr int kMemberColumn = 28;  // where the member's columns begin in a joined row

constexpr const char* kInsertRoom =
    "INSERT INTO race_rooms (room_no, title, notice, type, init_capital, duration_days, "
    "duration_minutes, max_players, wait_minutes, enter_type, entry_points, stock_choice, "
    "creator_id, creator_openid, creator_nickname, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kLiveNumber =
    "SELECT 1 FROM race_rooms WHERE room_no = ? AND status IN (0, 1)";
// Seat and entry order both take the highest value in the room plus one, or 1 in an empty room.
// Rows of members who left stay in the table and still count towards the maximum, so their seats
// aren't given to somebody else.
constexpr const char* kInsertMember =
    "INSERT INTO race_members (room_id, user_id, openid, nickname, avatar_url, seat_no, status, "
    "paid_points, entries, entry_order, is_bot) "
    "VALUES (?1, ?2, ?3, ?4, ?5, "
    "(SELECT COALESCE(MAX(seat_no), 0) + 1 FROM race_members WHERE room_id = ?1), ?6, ?7, ?8, "
    "(SELECT COALESCE(MAX(entry_order), 0) + 1 FROM race_members WHERE room_id = ?1), ?9)";
// A returning player keeps the row and the seat but moves to the end of the entry order: with
// orders 1, 2 and 3 taken, the player at 2 comes back with 4. MAX needs no default, since the row
// itself is in the room.
constexpr const char* kReenterMember =
    "UPDATE race_members SET status = 0, nickname = ?3, avatar_url = ?4, paid_points = ?5, "
    "entries = ?6, entry_order = (SELECT MAX(entry_order) + 1 FROM race_members WHERE room_id = ?1) "
    "WHERE room_id = ?1 AND id = ?2";
constexpr const char* kFindRoom = "SELECT " ROOM_COLUMNS "FROM race_rooms r WHERE r.id = ?";
// Numbers can repeat over time, so a room in status 0 or 1 comes first, and otherwise the newest
// one with that number.
constexpr const char* kFindRoomByNo =
    "SELECT " ROOM_COLUMNS "FROM race_rooms r WHERE r.room_no = ? "
    "ORDER BY r.status IN (0, 1) DESC, r.id DESC LIMIT 1";
constexpr const char* kMembers =
    "SELECT " MEMBER_COLUMNS "FROM race_members m WHERE m.room_id = ? ORDER BY m.seat_no";
constexpr const char* kMemberOf =
    "SELECT " MEMBER_COLUMNS "FROM race_members m WHERE m.room_id = ? AND m.user_id = ?";
// Scopes: 0 open, 1 ended since ?1, 2 all; public rooms only.
#define SCOPE_FILTER                                                                             \
    "r.type = 0 AND CASE ?2 WHEN 0 THEN r.status = 0 "                                           \
    "WHEN 1 THEN r.status IN (2, 4) AND r.ended_at >= ?1 ELSE 1 END "
// Shares SCOPE_FILTER with kCountRooms so that a page and its total cover the same rooms. The id
// settles ties between equal times, which keeps the order stable from page to page.
constexpr const char* kListRooms =
    "SELECT " ROOM_COLUMNS "FROM race_rooms r WHERE " SCOPE_FILTER
    "ORDER BY CASE ?2 WHEN 1 THEN r.ended_at ELSE r.created_at END DESC, r.id DESC "
    "LIMIT ?3 OFFSET ?4";
constexpr const char* kCountRooms = "SELECT COUNT(*) FROM race_rooms r WHERE " SCOPE_FILTER;
constexpr const char* kRoomsOf =
    "SELECT " ROOM_COLUMNS ", " MEMBER_COLUMNS
    "FROM race_members m JOIN race_rooms r ON r.id = m.room_id WHERE m.user_id = ? "
    "ORDER BY r.id DESC LIMIT ? OFFSET ?";
constexpr const char* kCountRoomsOf = "SELECT COUNT(*) FROM race_members WHERE user_id = ?";
// SQLite takes the other columns from the row that holds the maximum.
constexpr const char* kBoard =
    "SELECT m.openid, m.nickname, MAX(m.final_rate), m.room_id FROM race_members m "
    "JOIN race_rooms r ON r.id = m.room_id WHERE r.status = 2 AND r.ended_at >= ? "
    "AND r.ended_at < ? AND m.rank > 0 AND m.is_bot = 0 GROUP BY m.user_id "
    "ORDER BY 3 DESC, m.room_id LIMIT ?";
constexpr const char* kLeaveMember =
    "UPDATE race_members SET status = 3, paid_points = 0 WHERE id = ?";
constexpr const char* kRefundMember = "UPDATE race_members SET paid_points = 0 WHERE id = ?";
// Has no status condition of its own; dissolve and settle check the room in the same transaction
// before they run it.
constexpr const char* kEndRoom =
    "UPDATE race_rooms SET status = ?2, ended_at = ?3, end_reason = ?4 WHERE id = ?1";
constexpr const char* kStartRoom =
    "UPDATE race_rooms SET status = 1, started_at = ?2, stock_code = ?3, stock_name = ?4, "
    "new_start_date = ?5, start_date = ?6, end_date = ?7 WHERE id = ?1 AND status = 0";
constexpr const char* kStartMembers =
    "UPDATE race_members SET status = 1 WHERE room_id = ? AND status = 0";
// Only the refunded part leaves paid_points: 100 paid with 40 given back stays as 60, which the
// room's pool goes on showing.
constexpr const char* kSettleMember =
    "UPDATE race_members SET status = ?2, rank = ?3, final_rate = ?4, finish_ts = ?5, "
    "reward_points = ?6, paid_points = paid_points - ?7 WHERE id = ?1";
constexpr const char* kStaleRooms =
    "SELECT id FROM race_rooms WHERE status = 0 AND created_at < ? ORDER BY id";
constexpr const char* kRunningRooms = "SELECT id FROM race_rooms WHERE status = 1 ORDER BY id";

RaceRoom read_room(const StatementUse& row) {
    RaceRoom room;
    room.id = row.int64(0);
    room.room_no = row.text(1);
    auto& s = room.settings;
    s.title = row.text(2);
    s.notice = row.text(3);
    s.type = int(row.int64(4));
    s.init_capital = int(row.int64(5));
    s.duration_days = int(row.int64(6));
    s.duration_minutes = int(row.int64(7));
    s.max_players = int(row.int64(8));
    s.wait_minutes = int(row.int64(9));
    s.enter_type = int(row.int64(10));
    s.entry_points = int(row.int64(11));
    // This is the choice stored when the room was created; the stock the race runs on comes from
    // columns 21 and 22, which kStartRoom fills.
    s.stock_code = row.text(12);
    room.status = int(row.int64(13));
    room.creator_id = row.int64(14);
    room.creator_openid = row.text(15);
    room.creator_nickname = row.text(16);
    room.created_at = row.int64(17);
    room.started_at = row.int64(18);
    room.ended_at = row.int64(19);
    room.end_reason = row.text(20);
    room.stock_code = row.text(21);
    room.stock_name = row.text(22);
    room.new_start_date = int(row.int64(23));
    room.start_date = int(row.int64(24));
    room.end_date = int(row.int64(25));
    room.member_count = int(row.int64(26));
    room.prize_pool = row.int64(27);
    return room;
}

// at is the position of the first member column: 0 for a plain member query, kMemberColumn for a
// row where the room comes first.
RaceMember read_member(const StatementUse& row, int at = 0) {
    RaceMember member;
    member.id = row.int64(at + 0);
    member.room_id = row.int64(at + 1);
    member.user_id = row.int64(at + 2);
    member.openid = row.text(at + 3);
    member.nickname = row.text(at + 4);
    member.avatar_url = row.text(at + 5);
    member.seat_no = int(row.int64(at + 6));
    member.status = int(row.int64(at + 7));
    member.rank = int(row.int64(at + 8));
    member.final_rate = row.real(at + 9);
    member.finish_ts = row.int64(at + 10);
    member.reward_points = row.int64(at + 11);
    member.paid_points = row.int64(at + 12);
    member.entries = int(row.int64(at + 13));
    member.entry_order = row.int64(at + 14);
    member.is_bot = row.int64(at + 15) != 0;
    return member;
}

std::optional<RaceRoom> room_on(Connection& db, std::int64_t id) {
    auto row = db.use(kFindRoom);
    row.bind(1, id);
    if (!row.step()) return std::nullopt;
    return read_room(row);
}

// Includes members who left, in seat order. The rows are copied out before returning, so callers
// may update race_members while they loop over the result.
std::vector<RaceMember> members_on(Connection& db, std::int64_t room_id) {
    auto rows = db.use(kMembers);
    rows.bind(1, room_id);
    std::vector<RaceMember> members;
    while (rows.step()) members.push_back(read_member(rows));
    return members;
}

// randombytes_uniform(900000) gives 0 to 899999, so the result runs from 100000 to 999999: six
// digits without a leading zero, which fit the 8 bytes together with the terminator.
std::string random_room_no() {
    char text[8];
    std::snprintf(text, sizeof text, "%06u", 100000 + randombytes_uniform(900000));
    return text;
}

// Credits points as a positive entry. member.entries must be the number of the ticket being
// returned, since it forms the reference; points is passed separately because settle may give back
// only part of what was paid.
ledger::NewEntry refund_entry(const RaceRoom& room, const RaceMember& member, std::int64_t points,
                              std::int64_t now) {
    return {member.user_id, std::string(ledger::kEarned), points, "比赛门票退还 房间" + room.room_no,
            race_refund_reference(room.id, member.entries), now};
}

// Entries of one change post together; a refusal undoes the caller's transaction.
void post_or_throw(Connection& db, const std::vector<ledger::NewEntry>& entries) {
    if (entries.empty()) return;
    if (ledger::Ledger::post_on(db, entries) != ledger::Outcome::posted)
        throw StoreError("race points could not be posted");
}

// Each public call takes one connection from the pool and hands it to the helpers, so that they
// work inside its transaction. Calls that change rows commit only after their last write, so an
// early return or an exception leaves the database as it was.
class SqliteRaceStore final : public RaceStore {
  public:
    explicit SqliteRaceStore(PoolPtr pool) : pool_(std::move(pool)) {}

    RaceRoom create_room(const RaceRoomSettings& s, const NewRaceMember& host,
                         std::int64_t now) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        std::string number = random_room_no();
        while (db->use(kLiveNumber).bind(1, number).step()) number = random_room_no();
        db->use(kInsertRoom)
            .bind(1, number)
            .bind(2, s.title)
            .bind(3, s.notice)
            .bind(4, s.type)
            .bind(5, s.init_capital)
            .bind(6, s.duration_days)
            .bind(7, s.duration_minutes)
            .bind(8, s.max_players)
            .bind(9, s.wait_minutes)
            .bind(10, s.enter_type)
            .bind(11, s.entry_points)
            .bind(12, s.stock_code)
            .bind(13, host.user_id)
            .bind(14, host.openid)
            .bind(15, host.nickname)
            .bind(16, now)
            .run();
        // Must be read before insert_member, whose own INSERT on this connection would replace the
        // value.
        const std::int64_t id = sqlite3_last_insert_rowid(db->handle());
        insert_member(*db, id, host, kMemberEntered, 0, 0, false);
        // Read back after the host is in, so the result carries the columns the INSERT leaves out,
        // such as status, and counts the host. The row was just written in this transaction, so it
        // is used below without a check.
        auto room = room_on(*db, id);
        transaction.commit();
        return *room;
    }

    std::optional<RaceRoom> find_room(std::int64_t id) override {
        auto db = pool_->acquire();
        return room_on(*db, id);
    }

    std::optional<RaceRoom> find_room_by_no(std::string_view room_no) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindRoomByNo);
        row.bind(1, room_no);
        if (!row.step()) return std::nullopt;
        return read_room(row);
    }

    std::vector<RaceMember> members(std::int64_t room_id) override {
        auto db = pool_->acquire();
        return members_on(*db, room_id);
    }

    RaceRoomPage list_rooms(RaceScope scope, std::int64_t ended_since, int limit,
                            int offset) override {
        auto db = pool_->acquire();
        RaceRoomPage page;
        auto rows = db->use(kListRooms);
        // ?1 and ?2 belong to SCOPE_FILTER and are bound the same way in count_on. ended_since is
        // bound for every scope but matters only for ended rooms.
        rows.bind(1, ended_since).bind(2, int(scope)).bind(3, limit).bind(4, offset);
        while (rows.step()) page.rooms.push_back(read_room(rows));
        page.total = count_on(*db, scope, ended_since);
        return page;
    }

    std::int64_t count_rooms(RaceScope scope, std::int64_t ended_since) override {
        auto db = pool_->acquire();
        return count_on(*db, scope, ended_since);
    }

    std::vector<OwnRace> rooms_of(std::int64_t user_id, int limit, int offset,
                                  std::int64_t* total) override {
        auto db = pool_->acquire();
        std::vector<OwnRace> rooms;
        auto rows = db->use(kRoomsOf);
        rows.bind(1, user_id).bind(2, limit).bind(3, offset);
        while (rows.step()) rooms.push_back({read_room(rows), read_member(rows, kMemberColumn)});
        if (total) {
            auto count = db->use(kCountRoomsOf);
            count.bind(1, user_id);
            *total = count.step() ? count.int64(0) : 0;
        }
        return rooms;
    }

    // The period is half open: a room that ended exactly at to is left out, so adjoining periods
    // share no room. Each user appears once, with the best final rate and the room it came from;
    // bots and unranked members are skipped.
    std::vector<BoardRow> board(std::int64_t from, std::int64_t to, int limit) override {
        auto db = pool_->acquire();
        auto rows = db->use(kBoard);
        rows.bind(1, from).bind(2, to).bind(3, limit);
        std::vector<BoardRow> board;
        while (rows.step()) board.push_back({rows.text(0), rows.text(1), rows.real(2), rows.int64(3)});
        return board;
    }

    EntryOutcome enter(std::int64_t room_id, const NewRaceMember& player,
                       std::int64_t now) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        const auto room = room_on(*db, room_id);
        if (!room) return EntryOutcome::no_room;
        if (room->status != kRacePreparing) return EntryOutcome::not_open;
        // The host is a member too and would otherwise be answered with already.
        if (room->creator_id == player.user_id) return EntryOutcome::host;
        const auto existing = member_of(*db, room_id, player.user_id);
        if (existing && existing->status != kMemberLeft) return EntryOutcome::already;
        // member_count leaves out players who left: with max_players 4 and four rows, one of them
        // left, there is room for one more.
        if (room->member_count >= room->settings.max_players) return EntryOutcome::full;
        // Only enter_type 2 charges; for other types entry_points is ignored and nothing is
        // posted.
        const std::int64_t ticket = room->settings.enter_type == 2 ? room->settings.entry_points : 0;
        // Raised on every return, which gives the new ticket and its refund a reference of their
        // own.
        const int entries = existing ? existing->entries + 1 : 1;
        if (ticket > 0) {
            const auto outcome = ledger::Ledger::post_on(
                *db, {{player.user_id, std::string(ledger::kSpent), -ticket,
                       "比赛门票 房间" + room->room_no, race_ticket_reference(room_id, entries), now}});
            // Too few points is an ordinary answer for the player, so this posting doesn't go
            // through post_or_throw, which would turn it into an exception.
            if (outcome == ledger::Outcome::overdraft) return EntryOutcome::no_points;
            if (outcome != ledger::Outcome::posted) throw StoreError("race ticket could not be posted");
        }
        if (existing) {
            db->use(kReenterMember)
                .bind(1, room_id)
                .bind(2, existing->id)
                .bind(3, player.nickname)
                .bind(4, player.avatar_url)
                .bind(5, ticket)
                .bind(6, entries)
                .run();
        } else {
            insert_member(*db, room_id, player, kMemberEntered, ticket, entries, false);
        }
        transaction.commit();
        return EntryOutcome::entered;
    }

    RefundOutcome leave(std::int64_t room_id, std::int64_t user_id, std::int64_t now) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        const auto room = room_on(*db, room_id);
        if (!room) return RefundOutcome::no_room;
        if (room->status != kRacePreparing) return RefundOutcome::not_open;
        if (room->creator_id == user_id) return RefundOutcome::host;
        const auto member = member_of(*db, room_id, user_id);
        if (!member || member->status == kMemberLeft) return RefundOutcome::not_member;
        // The amount comes from the row as read above, before kLeaveMember zeroes it. Someone who
        // paid nothing skips the posting and still gets refunded as the answer.
        if (member->paid_points > 0)
            post_or_throw(*db, {refund_entry(*room, *member, member->paid_points, now)});
        // The row is kept with status 3, so enter can find it later, keep the seat and go on
        // counting entries.
        db->use(kLeaveMember).bind(1, member->id).run();
        transaction.commit();
        return RefundOutcome::refunded;
    }

    // Gives players back what they still have in paid_points and closes the room, whether it was
    // waiting or running. The members' own statuses stay as they were.
    bool dissolve(std::int64_t room_id, std::string_view reason, std::int64_t now) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        const auto room = room_on(*db, room_id);
        if (!room || (room->status != kRacePreparing && room->status != kRaceRunning)) return false;
        std::vector<ledger::NewEntry> refunds;
        for (const auto& member : members_on(*db, room_id)) {
            // Free entries, players already refunded on leaving and bots, which have no account,
            // need no refund.
            if (member.paid_points <= 0 || member.user_id == 0) continue;
            refunds.push_back(refund_entry(*room, member, member.paid_points, now));
            db->use(kRefundMember).bind(1, member.id).run();
        }
        // One batch for the whole room: if the ledger refuses it, the zeroed rows are undone too
        // and the room stays as it was.
        post_or_throw(*db, refunds);
        db->use(kEndRoom).bind(1, room_id).bind(2, int(kRaceDissolved)).bind(3, now).bind(4, reason).run();
        transaction.commit();
        return true;
    }

    // The status change comes first and doubles as the check: a missing room or one not in status
    // 0 changes no row and gives nullopt. A second call thus can't add the bots again.
    std::optional<std::vector<RaceMember>> start(std::int64_t room_id,
                                                 const RaceStart& start) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        db->use(kStartRoom)
            .bind(1, room_id)
            .bind(2, start.started_at)
            .bind(3, start.stock_code)
            .bind(4, start.stock_name)
            .bind(5, start.new_start_date)
            .bind(6, start.start_date)
            .bind(7, start.end_date)
            .run();
        // Read right after kStartRoom, since the next UPDATE or INSERT would replace the count.
        if (db->changes() == 0) return std::nullopt;
        db->use(kStartMembers).bind(1, room_id).run();
        // Bots come in as racing, so kStartMembers needn't reach them, and take the seats after
        // the highest one in use.
        for (const auto& bot : start.bots) insert_member(*db, room_id, bot, kMemberRacing, 0, 0, true);
        // Holds every row of the room, players who left included, so callers must look at status.
        auto members = members_on(*db, room_id);
        transaction.commit();
        return members;
    }

    // Writes each result to its member row, gathers rewards and refunds, posts them as one batch
    // and closes the room. Only a running room is accepted, so settling twice pays once.
    bool settle(std::int64_t room_id, const std::vector<MemberResult>& results,
                std::int64_t now) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        const auto room = room_on(*db, room_id);
        if (!room || room->status != kRaceRunning) return false;
        const auto members = members_on(*db, room_id);
        std::vector<ledger::NewEntry> entries;
        for (const auto& result : results) {
            const auto member = std::find_if(members.begin(), members.end(),
                                             [&](const auto& m) { return m.id == result.member_id; });
            // kSettleMember goes by id alone, so a result for a member of another room has to be
            // dropped here.
            if (member == members.end()) continue;
            db->use(kSettleMember)
                .bind(1, result.member_id)
                .bind(2, result.status)
                .bind(3, result.rank)
                .bind(4, result.final_rate)
                .bind(5, result.finish_ts)
                .bind(6, result.reward)
                .bind(7, result.refund)
                .run();
            // Bots have their rank and reward recorded above but no account to post to.
            if (member->user_id == 0) continue;
            if (result.reward > 0)
                entries.push_back({member->user_id, std::string(ledger::kEarned), result.reward,
                                   "比赛奖励 房间" + room->room_no, race_prize_reference(room_id), now});
            if (result.refund > 0) entries.push_back(refund_entry(*room, *member, result.refund, now));
        }
        post_or_throw(*db, entries);
        db->use(kEndRoom).bind(1, room_id).bind(2, int(kRaceEnded)).bind(3, now).bind(4, "settled").run();
        transaction.commit();
        return true;
    }

    std::vector<std::int64_t> stale_rooms(std::int64_t created_before) override {
        auto db = pool_->acquire();
        auto rows = db->use(kStaleRooms);
        rows.bind(1, created_before);
        return ids(rows);
    }

    std::vector<std::int64_t> running_rooms() override {
        auto db = pool_->acquire();
        auto rows = db->use(kRunningRooms);
        return ids(rows);
    }

  private:
    static std::vector<std::int64_t> ids(StatementUse& rows) {
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.int64(0));
        return ids;
    }

    static std::int64_t count_on(Connection& db, RaceScope scope, std::int64_t ended_since) {
        auto count = db.use(kCountRooms);
        count.bind(1, ended_since).bind(2, int(scope));
        return count.step() ? count.int64(0) : 0;
    }

    // Returns the row even when the player has left, so callers must check status. Bots don't
    // match, since a null user_id equals nothing in SQL.
    static std::optional<RaceMember> member_of(Connection& db, std::int64_t room_id,
                                               std::int64_t user_id) {
        auto row = db.use(kMemberOf);
        row.bind(1, room_id).bind(2, user_id);
        if (!row.step()) return std::nullopt;
        return read_member(row);
    }

    static void insert_member(Connection& db, std::int64_t room_id, const NewRaceMember& member,
                              int status, std::int64_t paid, int entries, bool bot) {
        auto insert = db.use(kInsertMember);
        insert.bind(1, room_id);
        // Whatever user_id a bot's data holds is ignored; the null keeps bots out of the queries
        // by user.
        if (bot) {
            insert.bind_null(2);
        } else {
            insert.bind(2, member.user_id);
        }
        insert.bind(3, member.openid)
            .bind(4, member.nickname)
            .bind(5, member.avatar_url)
            .bind(6, status)
            .bind(7, paid)
            .bind(8, entries)
            .bind(9, int(bot))
            .run();
    }

    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<RaceStore> make_race_store(PoolPtr pool) {
    return std::make_unique<SqliteRaceStore>(std::move(pool));
}

}  // namespace sqlite
}  // namespace store
