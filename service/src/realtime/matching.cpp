/*
 * Pairs players along two paths, a queue and invitations with two seats, which meet in pair(). A
 * pair waits in matches_ until both sides are ready; start() then moves the two openids to ready_,
 * where take_ready() collects them. leave() and tick() clear out whoever gave up or ran out of
 * time. Nothing here locks or touches a socket: the caller keeps calls from overlapping and
 * delivers the Outbox.
 */
#include "realtime/matching.h"

#include <algorithm>
#include <utility>

#include "realtime/random_codes.h"

namespace realtime {

namespace {

using nlohmann::json;

// Both players get 30 s to press start; a match left longer is forgotten.
constexpr Millis kReadyLife = 90'000;

// One answer serves a code that is unknown, used, too old or taken by another guest.
json invite_expired() { return {{"type", "invite_expired"}}; }

}  // namespace

Matchmaker::Matchmaker(MatchSettings settings, BotPicker pick_bot)
    : settings_(settings), pick_bot_(std::move(pick_bot)) {}

std::string Matchmaker::create_invitation(const std::string& host, Millis now) {
    // One open invitation per user: a new code retires the older ones.
    std::erase_if(invitations_, [&](const auto& entry) { return entry.second.host == host; });
    auto code = invitation_code(now);
    invitations_[code] = Invitation{host, now, std::nullopt, std::nullopt, {}};
    return code;
}

void Matchmaker::join(ConnectionId connection, const std::string& openid, Millis now,
                      Outbox& out) {
    // A second connection of the same user takes the place of the first.
    std::erase_if(queue_, [&](const auto& entry) { return entry.second.openid == openid; });
    // With the user's own entry gone nobody is paired with himself, but joining again also
    // restarts the wait for a bot.
    if (queue_.empty()) {
        queue_[connection] = Waiting{openid, now};
        return;
    }
    // At most one entry is here, since the next user to join is paired at once.
    const auto oldest = queue_.begin();
    const Seat first{oldest->second.openid, oldest->first};
    queue_.erase(oldest);
    pair(first, Seat{openid, connection}, now, out);
}

void Matchmaker::join_invite(ConnectionId connection, const std::string& openid,
                             const std::string& code, bool host, Millis now, Outbox& out) {
    const auto it = invitations_.find(code);
    // A code fails at exactly its full age. tick() applies the same test, but an old code may be
    // used before the next tick removes it.
    if (it == invitations_.end() || now - it->second.created >= settings_.invitation_life) {
        return send_to(out, connection, invite_expired());
    }
    Invitation& invitation = it->second;
    if (host) {
        if (openid != invitation.host) return;
        // A host who comes back on a new connection replaces the old seat.
        invitation.host_seat = Seat{openid, connection};
    } else {
        if (openid == invitation.host) return;
        // The same guest may sit down again, for instance on a new connection; another user may
        // not.
        if (invitation.guest_seat && invitation.guest_seat->openid != openid) {
            return send_to(out, connection, invite_expired());  // someone else took it
        }
        invitation.guest_seat = Seat{openid, connection};
        for (const auto watcher : invitation.watchers) {
            send_to(out, watcher, {{"type", "invitee_joined"}, {"openid", openid}});
        }
    }
    if (invitation.host_seat && invitation.guest_seat) {
        // Both seats are copied because erasing the entry destroys what `invitation` refers to.
        const Seat first = *invitation.host_seat;
        const Seat second = *invitation.guest_seat;
        invitations_.erase(it);  // one use
        pair(first, second, now, out);
    }
}

void Matchmaker::watch_invite(ConnectionId connection, const std::string& openid,
                              const std::string& code, Millis now, Outbox& out) {
    const auto it = invitations_.find(code);
    if (it == invitations_.end() || now - it->second.created >= settings_.invitation_life) {
        return send_to(out, connection, invite_expired());
    }
    if (openid != it->second.host) return;
    it->second.watchers.push_back(connection);
    // The guest may have come before the watcher, who would otherwise not hear of it.
    if (it->second.guest_seat) {
        send_to(out, connection,
                {{"type", "invitee_joined"}, {"openid", it->second.guest_seat->openid}});
    }
}

// Announces the match to both sides and files it. For a bot on connection 0 send_to drops the
// frames, so the same code serves both kinds of opponent.
void Matchmaker::pair(Seat first, Seat second, Millis now, Outbox& out) {
    const json match = {{"type", "match"},
                        {"match", {{"user1_openid", first.openid}, {"user2_openid", second.openid}}}};
    send_to(out, first.connection, match);
    send_to(out, second.connection, match);
    if (second.connection == 0) {
        // The bot is ready at once; its start is sent on its behalf.
        second.ready = true;
        send_to(out, first.connection, {{"type", "start"}, {"opponent_openid", second.openid}});
    }
    // Filed last, so the stored copy carries the bot's ready mark.
    matches_.push_back(Match{first, second, now});
}

// Marks the caller's side ready and tells the other. Against a bot the human's start completes the
// pair at once; between two humans the first start just waits. A connection without a match is
// ignored.
void Matchmaker::start(ConnectionId connection, Outbox& out) {
    for (auto it = matches_.begin(); it != matches_.end(); ++it) {
        Seat* own = it->first.connection == connection    ? &it->first
                    : it->second.connection == connection ? &it->second
                                                          : nullptr;
        if (!own) continue;
        Seat& other = own == &it->first ? it->second : it->first;
        own->ready = true;
        send_to(out, other.connection, {{"type", "start"}, {"opponent_openid", own->openid}});
        if (other.ready) {
            ready_.push_back({it->first.openid, it->second.openid});
            // The openids are copied out first; after this `own` and `other` point nowhere, hence
            // the return.
            matches_.erase(it);
        }
        return;
    }
}

// An invitation outlives its seats: the code stays valid and the player can sit down again. The
// opponent in a dropped match gets no frame.
void Matchmaker::leave(ConnectionId connection) {
    queue_.erase(connection);
    std::erase_if(matches_, [&](const Match& m) {
        return m.first.connection == connection || m.second.connection == connection;
    });
    for (auto& [code, invitation] : invitations_) {
        if (invitation.host_seat && invitation.host_seat->connection == connection)
            invitation.host_seat.reset();
        if (invitation.guest_seat && invitation.guest_seat->connection == connection)
            invitation.guest_seat.reset();
        std::erase(invitation.watchers, connection);
    }
}

void Matchmaker::expire(const std::string& code, Outbox& out) {
    const auto it = invitations_.find(code);
    if (it == invitations_.end()) return;
    if (it->second.host_seat) send_to(out, it->second.host_seat->connection, invite_expired());
    if (it->second.guest_seat) send_to(out, it->second.guest_seat->connection, invite_expired());
    for (const auto watcher : it->second.watchers) send_to(out, watcher, invite_expired());
    invitations_.erase(it);
}

void Matchmaker::tick(Millis now, Outbox& out) {
    for (auto it = queue_.begin(); it != queue_.end();) {
        // With a wait of 10 000, someone who joined at 5 000 gets a bot on the first tick at 15
        // 000 or later.
        if (now - it->second.since < settings_.bot_wait) {
            ++it;
            continue;
        }
        const Seat human{it->second.openid, it->first};
        // The seat was copied beforehand, and pair() leaves queue_ alone, so the iterator stays
        // valid.
        it = queue_.erase(it);
        pair(human, Seat{pick_bot_(), 0}, now, out);
    }
    // Codes are collected first because expire() erases from the map this loop walks.
    std::vector<std::string> expired;
    for (const auto& [code, invitation] : invitations_) {
        if (now - invitation.created >= settings_.invitation_life) expired.push_back(code);
    }
    for (const auto& code : expired) expire(code, out);
    // Dropped without a frame; a start that comes later finds no match.
    std::erase_if(matches_, [&](const Match& m) { return now - m.created >= kReadyLife; });
}

std::vector<Pairing> Matchmaker::take_ready() { return std::exchange(ready_, {}); }

}  // namespace realtime
