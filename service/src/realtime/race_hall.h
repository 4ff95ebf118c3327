#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realtime/race_room.h"

// Every race room the "/race" socket holds, between the sockets and the stored rooms: who may
// join, when a room starts (with its bars and bots), when it is settled, and the rooms the
// service dissolves for not starting in time.
namespace realtime {

struct RaceHallDeps {
    store::RaceStore* store = nullptr;
    // The race's bars: the host's stock or a random one, `duration_days` bars to play.
    std::function<std::optional<BattleWindow>(const store::RaceRoom&)> window;
    // A bot as a member: its name and picture.
    std::function<store::NewRaceMember(const std::string& openid)> bot;
};

class RaceHall {
  public:
    explicit RaceHall(RaceHallDeps deps);

    void frame(ConnectionId connection, const std::string& openid, std::int64_t room_id,
               const nlohmann::json& frame, Millis now, Outbox& out, Closing& closing);
    void closed(ConnectionId connection, Millis now, Outbox& out);
    void tick(Millis now, Outbox& out, Closing& closing);

    // The room was dissolved by a call: its sockets are told and closed.
    void room_closed(std::int64_t room_id, std::string_view message, Outbox& out, Closing& closing);
    // A member left by a call (refund): its waiting socket is told and closed.
    void member_left(std::int64_t room_id, const std::string& openid, Outbox& out, Closing& closing);

  private:
    void join(ConnectionId connection, const std::string& openid, std::int64_t room_id, Millis now,
              Outbox& out, Closing& closing);
    void start(RaceRoom& room, Millis now, Outbox& out, Closing& closing);
    void settle_done(Millis now, Outbox& out, Closing& closing);
    void sweep(Millis now, Outbox& out, Closing& closing);
    void forget(std::int64_t room_id, Closing& closing);
    RaceRoom* room_of(ConnectionId connection);

    RaceHallDeps deps_;
    std::map<std::int64_t, std::unique_ptr<RaceRoom>> rooms_;
    std::map<ConnectionId, std::int64_t> room_of_connection_;
    Millis next_sweep_ = 0;
};

// Races that were running when the service stopped cannot go on: each is dissolved with its
// tickets refunded. Returns how many.
int end_interrupted_races(store::RaceStore& store, std::int64_t now_seconds);

}  // namespace realtime
