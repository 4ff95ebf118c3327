/*
 * Routes socket events to the matchmaker, a battle room or the race hall and sends out their
 * answers. Each public method below except the constructor takes the one mutex; the private
 * helpers expect it to be held and must not lock again. Frames to send gather in an Outbox and
 * sockets to close in a Closing list, which deliver works through at the end. After a "/math" or
 * "/pk" frame and on a tick, ready pairs become rooms first, then verdicts are saved and finished
 * rooms removed.
 */
#include "realtime/hub.h"

#include <charconv>
#include <cmath>

#include "core/log.h"
#include "realtime/bot_rules.h"
#include "realtime/frame_rules.h"
#include "realtime/random_codes.h"

namespace realtime {

namespace {

// The ids bot_trades accepts end in 3 to 7, so the number added to 3 has to stay within 0 to 4.
std::string pick_bot() { return "bot_" + std::to_string(3 + random_below(5)); }

}  // namespace

Hub::Hub(HubSettings settings, Clock clock, WindowSource windows, ResultSink results)
    : settings_(settings),
      clock_(std::move(clock)),
      windows_(std::move(windows)),
      results_(std::move(results)),
      matchmaker_(MatchSettings{settings.bot_wait, settings.invitation_life}, pick_bot) {}

ConnectionId Hub::open(Endpoint endpoint, std::string openid, std::string opponent,
                       std::shared_ptr<Peer> peer) {
    std::lock_guard lock(mutex_);
    // Numbers start at 1 and aren't reused, because 0 marks a bot's seat and a late event for an
    // old number must find nothing.
    const ConnectionId id = next_id_++;
    connections_[id] = Connection{endpoint, std::move(openid), std::move(opponent), std::move(peer), {}};
    return id;
}

std::string Hub::create_invitation(const std::string& host) {
    std::lock_guard lock(mutex_);
    return matchmaker_.create_invitation(host, clock_());
}

void Hub::accept_gift(std::string_view pkid, const std::string& from, const std::string& to,
                      const ledger::Gift& gift) {
    std::lock_guard lock(mutex_);
    BattleRoom* room = room_of(from);
    // Besides the right battle, the sender must hold a side and the receiver the opposite one;
    // otherwise the room hears nothing of the gift.
    if (!room || room->pkid() != pkid) return;
    const auto side = room->side_of(from);
    if (side && room->openid(1 - *side) == to) room->accept_gift(*side, gift);
}

void Hub::frame(ConnectionId id, std::string_view text) {
    // Parsing needs no shared state, so it happens before the lock and a long frame doesn't hold
    // up the other sockets.
    auto frame = parse_frame(text);
    if (!frame) return;  // not JSON: ignored, as the clients do
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(id);
    // A frame can still arrive after closed() has removed its connection.
    if (it == connections_.end()) return;
    const Millis now = clock_();
    Outbox out;
    if (it->second.endpoint == Endpoint::race) {
        Closing closing;
        if (races_) {
            std::int64_t room_id = 0;
            const auto& target = it->second.opponent;
            // On "/race" the opponent field carries the room id as text. Text that doesn't begin
            // with a number leaves room_id at 0.
            std::from_chars(target.data(), target.data() + target.size(), room_id);
            races_->frame(id, it->second.openid, room_id, *frame, now, out, closing);
        }
        // Race frames change neither the matchmaker nor the battles, so the steps below aren't
        // needed for them.
        return deliver(out, closing);
    }
    if (it->second.endpoint == Endpoint::math) {
        on_math(id, it->second, *frame, now, out);
    } else {
        on_pk(id, it->second, *frame, now, out);
    }
    // This frame may have been the second start or the end of a battle; handling both here saves
    // waiting for the next tick.
    open_battles(now);
    finish_rooms();
    deliver(out);
}

void Hub::on_math(ConnectionId id, const Connection& connection, const nlohmann::json& frame,
                  Millis now, Outbox& out) {
    // No opponent is passed, so a frame's opponentOpenid isn't checked on this endpoint.
    if (!names_only(frame, connection.openid)) return;
    const auto action = text_field(frame, "action");
    const auto code = text_field(frame, "invitation_code");
    if (action == "join") {
        matchmaker_.join(id, connection.openid, now, out);
    } else if (action == "join_invite") {
        const auto host = frame.find("host");
        // A host field that is missing or not a boolean makes the caller a guest.
        const bool is_host = host != frame.end() && host->is_boolean() && host->get<bool>();
        matchmaker_.join_invite(id, connection.openid, code, is_host, now, out);
    } else if (action == "join_invite_watch") {
        matchmaker_.watch_invite(id, connection.openid, code, now, out);
    } else if (action == "start") {
        // The client's opponent_openid is unreliable; the pairing is the service's own.
        matchmaker_.start(id, out);
    } else if (action == "cancel") {
        matchmaker_.leave(id);
    }
}

// Two lookups, openid to pkid and pkid to room, with null when either fails. The pointer is good
// until finish_rooms erases the room, so use it under the same lock.
BattleRoom* Hub::room_of(const std::string& openid) {
    const auto pkid = room_of_user_.find(openid);
    if (pkid == room_of_user_.end()) return nullptr;
    const auto room = rooms_.find(pkid->second);
    return room == rooms_.end() ? nullptr : room->second.get();
}

void Hub::on_pk(ConnectionId id, Connection& connection, const nlohmann::json& frame,
                Millis now, Outbox& out) {
    BattleRoom* room = room_of(connection.openid);
    const auto side = room ? room->side_of(connection.openid) : std::nullopt;
    // The query named the opponent; it must be the one the service paired.
    if (!room || !side || room->openid(1 - *side) != connection.opponent) {
        // No such battle (never paired, or lost with a restart of the service): the socket
        // closes, which the battle page reports as the end of the battle.
        if (text_field(frame, "type") == "join") connection.peer->close();
        // Frames other than a join are dropped with the socket left open.
        return;
    }
    if (!names_only(frame, connection.openid, connection.opponent)) return;
    const auto type = text_field(frame, "type");
    if (type == "join") {
        // Read before join, while it still names the connection that held this side until now.
        const auto previous = room->connection(*side);
        room->join(*side, id, now, out);
        // closed() finds the room through this pkid when the socket goes away.
        connection.pkid = room->pkid();
        // A second connection of the same player takes over; the first is closed.
        if (previous != 0 && previous != id) {
            if (const auto old = connections_.find(previous); old != connections_.end())
                old->second.peer->close();
        }
        return;
    }
    // This also drops late frames from a connection that was taken over but hasn't finished
    // closing.
    if (room->connection(*side) != id) return;  // a connection that has not joined
    if (type == "action") {
        const auto bar = frame.find("newIndex");
        // A newIndex of 12 passes, while 12.0 is parsed as a floating-point number and dropped.
        if (bar == frame.end() || !bar->is_number_integer()) return;
        room->action(*side, text_field(frame, "action"), bar->get<int>(), out);
    } else if (type == "danmaku") {
        room->relay(*side, frame, out);
    } else if (type == "gift") {
        room->relay_gift(*side, frame, out);
    } else if (type == "end") {
        const auto pend = frame.find("pend");
        const bool quitting = pend != frame.end() && pend->is_object() &&
                              text_field(*pend, "other") == kQuitRemark;
        if (!quitting && pend != frame.end() && pend->is_object()) {
            // The client's figures are only compared: the verdict is the service's.
            const auto claim = pend->find("totalReturnRate");
            // A claim of 5.02 against the room's 5.00 is logged, one of 5.005 is not; either way
            // the battle ends below on the room's own figures.
            if (claim != pend->end() && claim->is_number() &&
                std::abs(claim->get<double>() - room->return_of(*side)) >= 0.01) {
                logs::info("battle_claim_differs",
                           {{"pkid", room->pkid()}, {"claimed", claim->dump()},
                            {"service", std::to_string(room->return_of(*side))}});
            }
        }
        room->end(*side, quitting, now, out);
    }
}

// Pairs that both pressed start get their battle: one stock, one window, one pkid.
void Hub::open_battles(Millis now) {
    // take_ready empties its list, so a pair can't open two battles.
    for (const auto& pairing : matchmaker_.take_ready()) {
        auto window = windows_();
        if (!window) {
            logs::error("battle_no_window", {{"user1", pairing.user1}});
            continue;
        }
        auto room = std::make_unique<BattleRoom>(battle_id(), pairing, std::move(*window), now);
        room_of_user_[pairing.user1] = room->pkid();
        // Bots get no entry: one bot id can play in several battles at once, and a single map slot
        // couldn't hold them all.
        if (!is_bot(pairing.user2)) room_of_user_[pairing.user2] = room->pkid();
        // The key is read before the assignment empties the pointer, since std::move by itself
        // moves nothing.
        rooms_[room->pkid()] = std::move(room);
    }
}

// Verdicts go to the store before the rooms are forgotten.
void Hub::finish_rooms() {
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        if (auto result = it->second->take_result()) {
            // A sink that throws is logged here, so one failed save doesn't keep the other rooms
            // from being finished.
            try {
                results_(*result);
            } catch (const std::exception& error) {
                logs::error("battle_result_unsaved", {{"pkid", result->pkid}, {"reason", error.what()}});
            }
        }
        // Tested apart from the verdict: a room whose result was already taken stays until it is
        // over.
        if (!it->second->over()) {
            ++it;
            continue;
        }
        // Compares by pkid, so a player who has since begun another battle keeps the newer entry.
        // It must run before the room is erased, as it->first belongs to that entry.
        std::erase_if(room_of_user_, [&](const auto& entry) { return entry.second == it->first; });
        it = rooms_.erase(it);
    }
}

void Hub::closed(ConnectionId id) {
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    if (it->second.endpoint == Endpoint::race) {
        Outbox out;
        if (races_) races_->closed(id, clock_(), out);
        // Removed before delivery, so frames addressed to the socket that just closed are skipped.
        connections_.erase(it);
        return deliver(out);
    }
    if (it->second.endpoint == Endpoint::math) {
        // A "/pk" connection that never joined has an empty pkid, so the branch below finds no
        // room for it.
        matchmaker_.leave(id);
    } else if (const auto room = rooms_.find(it->second.pkid); room != rooms_.end()) {
        room->second->dropped(id, clock_());
    }
    connections_.erase(it);
}

void Hub::tick() {
    std::lock_guard lock(mutex_);
    const Millis now = clock_();
    Outbox out;
    Closing closing;
    matchmaker_.tick(now, out);
    // Rooms tick before finish_rooms runs, so a battle that ends on a deadline is reported and
    // cleared within the same tick.
    for (auto& [pkid, room] : rooms_) room->tick(now, settings_.quit_grace, out, closing);
    open_battles(now);
    finish_rooms();
    if (races_) races_->tick(now, out, closing);
    deliver(out, closing);
}

void Hub::enable_races(RaceHallDeps deps) {
    std::lock_guard lock(mutex_);
    // Until this has run, races_ is null and the race branches elsewhere do nothing.
    races_ = std::make_unique<RaceHall>(std::move(deps));
}

void Hub::race_room_closed(std::int64_t room_id, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!races_) return;
    Outbox out;
    Closing closing;
    races_->room_closed(room_id, message, out, closing);
    deliver(out, closing);
}

void Hub::race_member_left(std::int64_t room_id, const std::string& openid) {
    std::lock_guard lock(mutex_);
    if (!races_) return;
    Outbox out;
    Closing closing;
    races_->member_left(room_id, openid, out, closing);
    deliver(out, closing);
}

// Frames first, then the closes: a closing socket still sends what was queued before.
void Hub::deliver(const Outbox& out, const Closing& closing) {
    // The mutex is held here, so a Peer must not call back into the hub from send or close; both
    // have to return first.
    for (const auto& message : out) {
        const auto it = connections_.find(message.to);
        if (it == connections_.end()) continue;
        // Invalid UTF-8 becomes the replacement character. The default handler would throw and
        // lose the remaining messages.
        it->second.peer->send(
            message.frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    for (const auto connection : closing) {
        // The entry stays in the map after this; closed() removes it once the socket reports its
        // end.
        if (const auto it = connections_.find(connection); it != connections_.end())
            it->second.peer->close();
    }
}

}  // namespace realtime
