#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "race/race_replay.h"
#include "realtime/battle_window.h"
#include "realtime/outbox.h"
#include "store/race_store.h"

// One race room on the "/race" socket while the service holds it: the waiting area with its
// countdown, then the run (the same bars for everyone, the time limit by the service's clock,
// chat relayed) and the players' results recomputed from their reported trades.
namespace realtime {

class RaceRoom {
  public:
    explicit RaceRoom(store::RaceRoom room);

    std::int64_t id() const { return room_.id; }
    const store::RaceRoom& room() const { return room_; }
    bool running() const { return started_; }

    // Waiting area: an entered member's connection arrives (or comes back).
    void arrive(ConnectionId connection, const store::RaceMember& member, Millis now, Outbox& out);
    // A connection is gone; true when it was one of this room's.
    bool leave(ConnectionId connection, Millis now, Outbox& out);
    // A member left the room (refund): its connection is told and dropped.
    std::vector<ConnectionId> drop_member(const std::string& openid, Outbox& out);
    std::vector<ConnectionId> connections() const;

    // Whether the race should start now: countdown over, every entered member present, or the
    // host asked. `entered` is the number of members entered in the store.
    bool due(Millis now, int entered) const;
    void force(Outbox& out);
    // How many bots bring the present players up to two.
    int bots_needed() const;

    // The race begins with the stored members (bots included) and the window.
    void start(const std::vector<store::RaceMember>& members, BattleWindow window, Millis now,
               Outbox& out);
    // A running member reconnects: the start again, with the time left.
    void rejoin(ConnectionId connection, const std::string& openid, Millis now, Outbox& out);
    bool racer(const std::string& openid) const;

    void finish(ConnectionId connection, const nlohmann::json& frame, Millis now);
    void quit(ConnectionId connection);
    void chat(ConnectionId connection, const nlohmann::json& frame, Outbox& out);
    // Time-up, the grace after it, players gone too long.
    void tick(Millis now, Outbox& out);

    // Every human has finished or is out: the results as the store settles them.
    bool done() const;
    std::vector<store::MemberResult> results() const;

    // The frames every present connection gets at the end.
    void broadcast(const nlohmann::json& frame, Outbox& out) const;

  private:
    struct Racer {
        store::RaceMember member;
        ConnectionId connection = 0;
        std::optional<Millis> gone_since;
        bool finished = false;
        bool out = false;  // quit, gone too long, or never finished
        double rate = 0;
        Millis finish_ms = 0;
    };

    Racer* racer_of(ConnectionId connection);
    nlohmann::json start_frame(const Racer& racer, Millis now) const;
    nlohmann::json joined_frame(Millis now) const;
    int present() const;
    void send_update(Outbox& out) const;

    store::RaceRoom room_;
    // Waiting area: present connections by openid, with their member records.
    std::map<std::string, std::pair<ConnectionId, store::RaceMember>> waiting_;
    std::optional<Millis> countdown_end_;
    bool forced_ = false;
    bool started_ = false;
    bool time_up_sent_ = false;
    Millis start_ms_ = 0;
    Millis deadline_ = 0;
    BattleWindow window_;
    std::vector<Racer> racers_;
};

}  // namespace realtime
