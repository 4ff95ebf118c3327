#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "realtime/battle_room.h"
#include "realtime/matching.h"
#include "realtime/race_hall.h"

// The realtime state shared by every socket: the matchmaker of "/math", the battles of "/pk"
// and the race rooms of "/race".
// Socket sessions hand it their frames; it answers through each connection's Peer.
namespace realtime {

enum class Endpoint { math, pk, race };

// A socket as the hub sees it: send queues a text frame, close ends the connection.
class Peer {
  public:
    virtual ~Peer() = default;
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
};

struct HubSettings {
    Millis bot_wait = 10'000;
    Millis quit_grace = 20'000;
    Millis invitation_life = 30 * 60 * 1000;
    Millis socket_idle = 60'000;  // pings unanswered this long: the peer is gone
};

class Hub {
  public:
    using Clock = std::function<Millis()>;
    using WindowSource = std::function<std::optional<BattleWindow>()>;
    using ResultSink = std::function<void(const store::BattleResult&)>;

    Hub(HubSettings settings, Clock clock, WindowSource windows, ResultSink results);
    const HubSettings& settings() const { return settings_; }

    // An authenticated socket of `openid`; on "/pk" `opponent` is the query's opponentOpenid,
    // on "/race" the query's room_id.
    ConnectionId open(Endpoint endpoint, std::string openid, std::string opponent,
                      std::shared_ptr<Peer> peer);
    void frame(ConnectionId connection, std::string_view text);
    void closed(ConnectionId connection);
    // Timers of every rule: bots, invitation expiry, dropped players, battle deadlines.
    void tick();

    std::string create_invitation(const std::string& host);
    // A gift the ledger took, from one player of battle `pkid` to the other: its "gift" frame
    // will be relayed once. Gifts outside a running battle are only paid.
    void accept_gift(std::string_view pkid, const std::string& from, const std::string& to,
                     const ledger::Gift& gift);

    // Races run only once the hall has its store.
    void enable_races(RaceHallDeps deps);
    // Calls that change a race room tell its sockets.
    void race_room_closed(std::int64_t room_id, std::string_view message);
    void race_member_left(std::int64_t room_id, const std::string& openid);

  private:
    struct Connection {
        Endpoint endpoint;
        std::string openid;
        std::string opponent;
        std::shared_ptr<Peer> peer;
        std::string pkid;  // the battle this "/pk" connection joined
    };

    void on_math(ConnectionId id, const Connection& connection, const nlohmann::json& frame,
                 Millis now, Outbox& out);
    void on_pk(ConnectionId id, Connection& connection, const nlohmann::json& frame,
               Millis now, Outbox& out);
    void open_battles(Millis now);
    BattleRoom* room_of(const std::string& openid);
    void finish_rooms();
    void deliver(const Outbox& out, const Closing& closing = {});

    HubSettings settings_;
    Clock clock_;
    WindowSource windows_;
    ResultSink results_;
    std::mutex mutex_;
    Matchmaker matchmaker_;
    ConnectionId next_id_ = 1;
    std::map<ConnectionId, Connection> connections_;
    std::map<std::string, std::unique_ptr<BattleRoom>, std::less<>> rooms_;  // by pkid
    std::map<std::string, std::string, std::less<>> room_of_user_;           // openid → pkid
    std::unique_ptr<RaceHall> races_;
};

}  // namespace realtime
