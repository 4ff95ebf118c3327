/*
 * Takes race rooms from the first join to the ranking. An entered member's join creates the live
 * room, which starts when due or forced, is settled once done and is then forgotten. The store
 * keeps the lasting status and is asked again before a start, as a room may have changed there
 * meanwhile. room_of_connection_ ties sockets to rooms and has to be cleared together with them.
 * Frames and closes are left in the caller's lists, and the caller must also keep calls from
 * overlapping.
 */
#include "realtime/race_hall.h"

#include <climits>

#include "core/log.h"
#include "race/race_json.h"
#include "race/room_rules.h"
#include "realtime/frame_rules.h"
#include "realtime/random_codes.h"

namespace realtime {

namespace {

using nlohmann::json;

// tick() may run far more often; the store is searched for stale rooms at this interval.
constexpr Millis kSweepEvery = 5'000;
constexpr const char* kUnavailable = "房间已结束或不可用";

// Queues the reason and the close together; the hub sends frames before closing, so the client
// still reads why.
void refuse(ConnectionId connection, std::string_view message, Outbox& out, Closing& closing) {
    send_to(out, connection, {{"type", "raceTimeout"}, {"msg", message}});
    closing.push_back(connection);
}

// Distinct bots for one room: a room's members are unique by openid.
std::vector<std::string> pick_bots(int count) {
    std::vector<std::string> bots;
    // A repeated id is drawn again. With five ids to draw from, a count above 5 would never be
    // reached and the loop wouldn't end.
    while (int(bots.size()) < count) {
        auto bot = "bot_" + std::to_string(3 + random_below(5));
        if (std::find(bots.begin(), bots.end(), bot) == bots.end()) bots.push_back(std::move(bot));
    }
    return bots;
}

}  // namespace

RaceHall::RaceHall(RaceHallDeps deps) : deps_(std::move(deps)) {}

// Null for a connection that hasn't joined. The pointer is good until forget() erases the room.
RaceRoom* RaceHall::room_of(ConnectionId connection) {
    const auto id = room_of_connection_.find(connection);
    if (id == room_of_connection_.end()) return nullptr;
    const auto room = rooms_.find(id->second);
    return room == rooms_.end() ? nullptr : room->second.get();
}

void RaceHall::frame(ConnectionId connection, const std::string& openid, std::int64_t room_id,
                     const json& frame, Millis now, Outbox& out, Closing& closing) {
    if (!names_only(frame, openid)) return;  // a frame naming someone else is forged
    const auto type = text_field(frame, "type");
    try {
        if (type == "joinRace") {
            join(connection, openid, room_id, now, out, closing);
        } else if (RaceRoom* room = room_of(connection)) {
            // The room comes from this socket's earlier join, not from the room_id argument.
            if (type == "forceStart") {
                // Only the host may skip the countdown.
                if (openid != room->room().creator_openid || room->running()) return;
                room->force(out);
                // start() can forget the room on failure, so `room` must not be used after this
                // call.
                start(*room, now, out, closing);
            } else if (type == "finish") {
                room->finish(connection, frame, now);
            } else if (type == "quit") {
                room->quit(connection);
            } else if (type == "danmaku") {
                room->chat(connection, frame, out);
            }
        }
        // A finish or quit may have been the last one awaited, so the ranking can go out with this
        // frame.
        settle_done(now, out, closing);
    } catch (const std::exception& error) {
        // Frames queued before the exception stay in `out` and are still delivered by the hub.
        logs::error("race_failed", {{"room", std::to_string(room_id)}, {"reason", error.what()}});
    }
}

void RaceHall::join(ConnectionId connection, const std::string& openid, std::int64_t room_id,
                    Millis now, Outbox& out, Closing& closing) {
    if (room_of_connection_.contains(connection)) return;  // one room per connection
    // A running race is answered from memory: its racers may return on a new connection, others
    // are turned away. The store's status matters for rooms not yet running.
    if (const auto live = rooms_.find(room_id); live != rooms_.end() && live->second->running()) {
        if (!live->second->racer(openid)) return refuse(connection, "比赛已开始，无法加入", out, closing);
        room_of_connection_[connection] = room_id;
        live->second->rejoin(connection, openid, now, out);
        return;
    }
    const auto room = deps_.store->find_room(room_id);
    if (!room || room->status != store::kRacePreparing) return refuse(connection, kUnavailable, out, closing);
    const auto members = deps_.store->members(room_id);
    // Points into `members`, which must stay unchanged until arrive() has used it.
    const store::RaceMember* self = nullptr;
    int entered = 0;
    for (const auto& member : members) {
        if (member.status != store::kMemberEntered) continue;
        ++entered;
        if (member.openid == openid) self = &member;
    }
    if (!self) return refuse(connection, "你未报名本房间", out, closing);
    // Reached after every refusal on purpose: the brackets insert an empty pointer, and the loops
    // over rooms_ use each room without a null test.
    auto& live = rooms_[room_id];
    if (!live) live = std::make_unique<RaceRoom>(*room);
    room_of_connection_[connection] = room_id;
    live->arrive(connection, *self, now, out);
    // Asked after arrive(), so this connection is already in the room. start() may destroy `live`,
    // which makes this its last use.
    if (live->due(now, entered)) start(*live, now, out, closing);
}

void RaceHall::start(RaceRoom& live, Millis now, Outbox& out, Closing& closing) {
    // Copied because forget() destroys `live` on the failure paths.
    const auto id = live.id();
    const auto room = deps_.store->find_room(id);
    if (!room || room->status != store::kRacePreparing) {
        // Sent before forget(), which drops the room and its list of connections.
        live.broadcast({{"type", "raceTimeout"}, {"msg", kUnavailable}}, out);
        return forget(id, closing);
    }
    auto window = deps_.window(*room);
    if (!window) {
        logs::error("race_no_window", {{"room", std::to_string(id)}});
        // The store takes whole seconds here, so 12 345 ms is passed as 12.
        deps_.store->dissolve(id, "no_stock", now / 1000);
        live.broadcast({{"type", "raceTimeout"}, {"msg", "行情数据不足，房间已解散"}}, out);
        return forget(id, closing);
    }
    // The window is read here before it is moved into the live room below.
    store::RaceStart start{window->stock_code, window->stock_name, window->new_start_date,
                           window->start_date, window->end_date, now, {}};
    for (const auto& bot : pick_bots(live.bots_needed())) start.bots.push_back(deps_.bot(bot));
    const auto members = deps_.store->start(id, start);
    // The store has the last word: a room that passed the check above can still be turned down
    // here, and then no race begins.
    if (!members) {
        live.broadcast({{"type", "raceTimeout"}, {"msg", kUnavailable}}, out);
        return forget(id, closing);
    }
    live.start(*members, std::move(*window), now, out);
    logs::info("race_started", {{"room", std::to_string(id)}, {"racers", std::to_string(members->size())}});
}

void RaceHall::settle_done(Millis now, Outbox& out, Closing& closing) {
    // Ids are gathered first because forget() erases from rooms_.
    std::vector<std::int64_t> done;
    for (const auto& [id, room] : rooms_)
        if (room->done()) done.push_back(id);
    for (const auto id : done) {
        RaceRoom& room = *rooms_[id];
        // Settled before the members are read back, so the ranking comes from what the store
        // holds. If this throws, the room stays in rooms_ and a later call finds it again.
        deps_.store->settle(id, room.results(), now / 1000);
        room.broadcast({{"type", "raceResult"},
                        {"roomId", id},
                        {"ranking", race::ranking_json(deps_.store->members(id))}},
                       out);
        forget(id, closing);
    }
}

void RaceHall::forget(std::int64_t room_id, Closing& closing) {
    const auto room = rooms_.find(room_id);
    if (room == rooms_.end()) return;
    // The connections are listed for closing before the room that knows them is erased.
    for (const auto connection : room->second->connections()) closing.push_back(connection);
    std::erase_if(room_of_connection_, [&](const auto& entry) { return entry.second == room_id; });
    rooms_.erase(room);
}

void RaceHall::closed(ConnectionId connection, Millis now, Outbox& out) {
    // The room is looked up through the entry that the next line erases, so the order matters.
    if (RaceRoom* room = room_of(connection)) room->leave(connection, now, out);
    room_of_connection_.erase(connection);
}

void RaceHall::tick(Millis now, Outbox& out, Closing& closing) {
    try {
        // Starting a room inside the loop could erase it under the iterator. The collected
        // pointers stay valid, as a failed start forgets just its own room.
        std::vector<RaceRoom*> due;
        for (auto& [id, room] : rooms_) {
            room->tick(now, out);
            if (room->due(now, INT_MAX)) due.push_back(room.get());
        }
        for (RaceRoom* room : due) start(*room, now, out, closing);
        settle_done(now, out, closing);
        if (now >= next_sweep_) {
            // Set before the sweep, so one that throws also waits for the full interval: a sweep
            // at 20 000 allows the next at 25 000.
            next_sweep_ = now + kSweepEvery;
            sweep(now, out, closing);
        }
    } catch (const std::exception& error) {
        logs::error("race_tick_failed", {{"reason", error.what()}});
    }
}

// Rooms not started within their time are dissolved, tickets refunded.
void RaceHall::sweep(Millis now, Outbox& out, Closing& closing) {
    const std::int64_t seconds = now / 1000;
    for (const auto id : deps_.store->stale_rooms(seconds - race::kDissolveAfterSeconds)) {
        // If the store declines, the room's sockets are told nothing and the room is left as it
        // is.
        if (!deps_.store->dissolve(id, "timeout", seconds)) continue;
        logs::info("race_room_expired", {{"room", std::to_string(id)}});
        room_closed(id, "房间超时未开局，已解散", out, closing);
    }
}

void RaceHall::room_closed(std::int64_t room_id, std::string_view message, Outbox& out,
                           Closing& closing) {
    const auto room = rooms_.find(room_id);
    // A room nobody has connected to has no live entry, so there is nobody to tell.
    if (room == rooms_.end()) return;
    room->second->broadcast({{"type", "raceTimeout"}, {"msg", message}}, out);
    forget(room_id, closing);
}

void RaceHall::member_left(std::int64_t room_id, const std::string& openid, Outbox& out,
                           Closing& closing) {
    const auto room = rooms_.find(room_id);
    if (room == rooms_.end()) return;
    // One member may hold several connections; all those returned are unlinked and closed, while
    // the room goes on for the others.
    for (const auto connection : room->second->drop_member(openid, out)) {
        room_of_connection_.erase(connection);
        closing.push_back(connection);
    }
}

// Dissolves the races the store still lists as running, since their live state exists just in a
// RaceHall's memory. The result counts the rooms the store agreed to dissolve, not those it
// listed.
int end_interrupted_races(store::RaceStore& store, std::int64_t now_seconds) {
    int ended = 0;
    for (const auto id : store.running_rooms()) {
        if (store.dissolve(id, "restart", now_seconds)) ++ended;
    }
    return ended;
}

}  // namespace realtime
