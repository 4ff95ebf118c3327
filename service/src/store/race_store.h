#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Race rooms and their members as stored. Every change that moves points (tickets, refunds,
// prizes) commits together with the room or member change it pays for.
namespace store {

enum RaceRoomStatus { kRacePreparing = 0, kRaceRunning = 1, kRaceEnded = 2, kRaceDissolved = 4 };
enum RaceMemberStatus { kMemberEntered = 0, kMemberRacing = 1, kMemberFinished = 2, kMemberLeft = 3 };

struct RaceRoomSettings {
    std::string title;
    std::string notice;
    int type = 0;  // 0 public, 1 friends'
    int init_capital = 100000;
    int duration_days = 20;
    int duration_minutes = 5;
    int max_players = 8;
    int wait_minutes = 5;
    int enter_type = 0;    // 2: points ticket
    int entry_points = 0;  // the ticket, 0 when free
    std::string stock_code;  // the host's choice, "" for random
};

struct RaceRoom {
    std::int64_t id = 0;
    std::string room_no;
    RaceRoomSettings settings;
    int status = kRacePreparing;
    std::int64_t creator_id = 0;
    std::string creator_openid;
    std::string creator_nickname;
    std::int64_t created_at = 0;  // unix seconds
    std::int64_t started_at = 0;  // ms, 0 before the start
    std::int64_t ended_at = 0;    // unix seconds, 0 before the end
    std::string end_reason;       // "", "settled", "host", "timeout", "restart", "no_stock"
    int member_count = 0;         // entered and not left
    std::int64_t prize_pool = 0;  // tickets held
    // The race's bars, once started.
    std::string stock_code;
    std::string stock_name;
    int new_start_date = 0;
    int start_date = 0;
    int end_date = 0;
};

struct RaceMember {
    std::int64_t id = 0;
    std::int64_t room_id = 0;
    std::int64_t user_id = 0;  // 0 for a bot
    std::string openid;
    std::string nickname;
    std::string avatar_url;
    int seat_no = 0;
    int status = kMemberEntered;
    int rank = 0;
    double final_rate = 0;
    std::int64_t finish_ts = 0;  // ms from the start
    std::int64_t reward_points = 0;
    std::int64_t paid_points = 0;
    int entries = 0;  // paid entries so far: each ticket and refund has its own reference
    std::int64_t entry_order = 0;
    bool is_bot = false;
};

struct NewRaceMember {
    std::int64_t user_id = 0;
    std::string openid;
    std::string nickname;
    std::string avatar_url;
};

enum class RaceScope { open, ended, all };

struct RaceRoomPage {
    std::vector<RaceRoom> rooms;
    std::int64_t total = 0;
};

struct OwnRace {
    RaceRoom room;
    RaceMember member;
};

struct BoardRow {
    std::string openid;
    std::string nickname;
    double final_rate = 0;
    std::int64_t room_id = 0;
};

enum class EntryOutcome { entered, no_room, not_open, full, already, host, no_points };
enum class RefundOutcome { refunded, no_room, not_open, not_member, host };

// Each player's outcome of a settled race.
struct MemberResult {
    std::int64_t member_id = 0;
    int status = kMemberFinished;
    int rank = 0;
    double final_rate = 0;
    std::int64_t finish_ts = 0;
    std::int64_t reward = 0;
    std::int64_t refund = 0;
};

struct RaceStart {
    std::string stock_code;
    std::string stock_name;
    int new_start_date = 0;
    int start_date = 0;
    int end_date = 0;
    std::int64_t started_at = 0;  // ms
    std::vector<NewRaceMember> bots;
};

class RaceStore {
  public:
    virtual ~RaceStore() = default;

    // The new room with its host in seat 1 (no ticket); its number is unique among live rooms.
    virtual RaceRoom create_room(const RaceRoomSettings& settings, const NewRaceMember& host,
                                 std::int64_t now) = 0;
    virtual std::optional<RaceRoom> find_room(std::int64_t id) = 0;
    // The live room of that number, else the latest one that had it.
    virtual std::optional<RaceRoom> find_room_by_no(std::string_view room_no) = 0;
    virtual std::vector<RaceMember> members(std::int64_t room_id) = 0;

    // Public rooms of a scope, newest first; "ended" are those ended since `ended_since`.
    virtual RaceRoomPage list_rooms(RaceScope scope, std::int64_t ended_since, int limit,
                                    int offset) = 0;
    virtual std::int64_t count_rooms(RaceScope scope, std::int64_t ended_since) = 0;
    virtual std::vector<OwnRace> rooms_of(std::int64_t user_id, int limit, int offset,
                                          std::int64_t* total) = 0;
    // Each player's best ranked finish among races ended in [from, to), best first.
    virtual std::vector<BoardRow> board(std::int64_t from, std::int64_t to, int limit) = 0;

    // Pays the ticket and seats the player, or changes nothing.
    virtual EntryOutcome enter(std::int64_t room_id, const NewRaceMember& player,
                               std::int64_t now) = 0;
    // Leaves a room that has not started, the ticket paid back.
    virtual RefundOutcome leave(std::int64_t room_id, std::int64_t user_id, std::int64_t now) = 0;
    // Closes a room that has not ended (status 4), every ticket held paid back; false when the
    // room was already over.
    virtual bool dissolve(std::int64_t room_id, std::string_view reason, std::int64_t now) = 0;
    // Preparing → running with the race's bars and bots; nothing when it was not preparing.
    virtual std::optional<std::vector<RaceMember>> start(std::int64_t room_id,
                                                         const RaceStart& start) = 0;
    // Running → ended with every member's outcome, prizes and refunds paid.
    virtual bool settle(std::int64_t room_id, const std::vector<MemberResult>& results,
                        std::int64_t now) = 0;

    // Preparing rooms created before `created_before` (unix seconds).
    virtual std::vector<std::int64_t> stale_rooms(std::int64_t created_before) = 0;
    virtual std::vector<std::int64_t> running_rooms() = 0;
};

// References of the ledger entries: one per room, member entry and kind, so a retry never pays
// twice.
std::string race_ticket_reference(std::int64_t room_id, int entry);
std::string race_refund_reference(std::int64_t room_id, int entry);
std::string race_prize_reference(std::int64_t room_id);

}  // namespace store
