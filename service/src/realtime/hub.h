#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "realtime/battle_room.h"
#include "realtime/matching.h"

// The realtime state shared by every socket: the matchmaker of "/math" and the battles of "/pk".
// Socket sessions hand it their frames; it answers through each connection's Peer.
namespace realtime {

enum class Endpoint { math, pk };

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
};

class Hub {
  public:
    using Clock = std::function<Millis()>;
    using WindowSource = std::function<std::optional<BattleWindow>()>;
    using ResultSink = std::function<void(const store::BattleResult&)>;

    Hub(HubSettings settings, Clock clock, WindowSource windows, ResultSink results);

    // An authenticated socket of `openid`; on "/pk" `opponent` is the query's opponentOpenid.
    ConnectionId open(Endpoint endpoint, std::string openid, std::string opponent,
                      std::shared_ptr<Peer> peer);
    void frame(ConnectionId connection, std::string_view text);
    void closed(ConnectionId connection);
    // Timers of every rule: bots, invitation expiry, dropped players.
    void tick();

    std::string create_invitation(const std::string& host);
    // A gift the ledger took, from one player of battle `pkid` to the other: its "gift" frame
    // will be relayed once. Gifts outside a running battle are only paid.
    void accept_gift(std::string_view pkid, const std::string& from, const std::string& to,
                     const ledger::Gift& gift);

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
    void deliver(const Outbox& out);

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
};

}  // namespace realtime
