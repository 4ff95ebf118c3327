#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "realtime/outbox.h"

// The "/math" socket's rules: quick matching (two waiting players, or a bot after a wait),
// invitations by a service-issued code (30 minutes, one use), the ready handshake.
namespace realtime {

struct MatchSettings {
    Millis bot_wait = 10'000;
    Millis invitation_life = 30 * 60 * 1000;
};

// Two players who both pressed start; the second may be a bot.
struct Pairing {
    std::string user1;
    std::string user2;
};

class Matchmaker {
  public:
    using BotPicker = std::function<std::string()>;
    Matchmaker(MatchSettings settings, BotPicker pick_bot);

    // Issues a code for `host`; the code is its own until used or expired.
    std::string create_invitation(const std::string& host, Millis now);

    void join(ConnectionId connection, const std::string& openid, Millis now, Outbox& out);
    void join_invite(ConnectionId connection, const std::string& openid, const std::string& code,
                     bool host, Millis now, Outbox& out);
    void watch_invite(ConnectionId connection, const std::string& openid, const std::string& code,
                      Millis now, Outbox& out);
    void start(ConnectionId connection, Outbox& out);
    // "cancel" and a closed socket: the connection leaves whatever it waited for.
    void leave(ConnectionId connection);
    // Bots for players who waited long enough; expired invitations.
    void tick(Millis now, Outbox& out);

    // Pairs that became ready since the last call.
    std::vector<Pairing> take_ready();

  private:
    struct Seat {
        std::string openid;
        ConnectionId connection = 0;  // 0 for a bot
        bool ready = false;
    };
    struct Match {
        Seat first;
        Seat second;
        Millis created = 0;
    };
    struct Waiting {
        std::string openid;
        Millis since = 0;
    };
    struct Invitation {
        std::string host;
        Millis created = 0;
        std::optional<Seat> host_seat;
        std::optional<Seat> guest_seat;
        std::vector<ConnectionId> watchers;
    };

    void pair(Seat first, Seat second, Millis now, Outbox& out);
    void expire(const std::string& code, Outbox& out);

    MatchSettings settings_;
    BotPicker pick_bot_;
    std::map<ConnectionId, Waiting> queue_;  // quick joins
    std::vector<Match> matches_;             // matched, waiting for both starts
    std::map<std::string, Invitation, std::less<>> invitations_;
    std::vector<Pairing> ready_;
};

}  // namespace realtime
