#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ledger/gifts.h"
#include "realtime/battle_window.h"
#include "realtime/matching.h"
#include "realtime/outbox.h"
#include "store/records.h"

// One battle on the "/pk" socket: the same initial state for both sides, trades judged by the
// service's rules and relayed, chat relayed, and the verdict decided from what the service
// holds. Side 0 is user1 of the match, side 1 user2 (possibly a bot, which never connects).
namespace realtime {

constexpr const char* kQuitRemark = "对手退出";

// Each page plays its bars on its own clock: one bar every 3 s, starting 2.5 s after its initial
// state. A player who has not said "end" this long after the later page's last bar is silent.
constexpr Millis kBarMs = 3000;
constexpr Millis kClockDelayMs = 2500;
constexpr Millis kEndGraceMs = 30'000;

class BattleRoom {
  public:
    BattleRoom(std::string pkid, const Pairing& players, BattleWindow window, Millis now);

    const std::string& pkid() const { return pkid_; }
    // The side an openid plays, or nothing for a stranger.
    std::optional<int> side_of(std::string_view openid) const;
    const std::string& openid(int side) const { return sides_[side].openid; }
    ConnectionId connection(int side) const { return sides_[side].connection; }

    // A (re)connected player: the latest connection takes over and gets the initial state.
    void join(int side, ConnectionId connection, Millis now, Outbox& out);
    void action(int side, std::string_view action, int bar, Outbox& out);
    void relay(int side, const nlohmann::json& frame, Outbox& out);
    // A gift the service took for `side` to the opponent; its "gift" frame may then pass once.
    void accept_gift(int side, const ledger::Gift& gift);
    void relay_gift(int side, const nlohmann::json& frame, Outbox& out);
    void end(int side, bool quitting, Millis now, Outbox& out);
    void dropped(ConnectionId connection, Millis now);
    // Players gone longer than the grace lose by quitting; past the deadline, players still
    // playing are silent: they lose as quitters, hear the verdict and are closed.
    void tick(Millis now, Millis grace, Outbox& out, Closing& closing);
    // When the service decides without the players still playing; nothing before anyone came.
    std::optional<Millis> deadline() const;

    // The account's return as the service sees it so far (valued at the last bar).
    double return_of(int side) const;
    // The verdict once both sides are done; taken once, for the store.
    std::optional<store::BattleResult> take_result();
    // Nothing left to do: decided and delivered, or abandoned before anyone came.
    bool over() const;

  private:
    enum class Status { playing, ended, quit };
    struct Player {
        std::string openid;
        ConnectionId connection = 0;
        Account account;
        Status status = Status::playing;
        std::optional<Millis> gone_since;
        std::optional<Millis> first_join;  // while playing; a later takeover does not move it
        bool silent = false;               // still playing at the deadline
        std::vector<ledger::Gift> gifts;  // accepted, frame not yet relayed
    };

    bool is_bot(int side) const;
    void quit(int side, Millis now, Outbox& out);
    void complete_if_done(Millis now, Outbox& out);
    void end_silent(Millis now, Outbox& out, Closing& closing);
    nlohmann::json end_frame(int side) const;
    double final_rate(int side) const;

    std::string pkid_;
    BattleWindow window_;
    std::array<Player, 2> sides_;
    std::optional<int> first_quitter_;
    std::optional<store::BattleResult> result_;
    bool result_taken_ = false;
    bool abandoned_ = false;
};

}  // namespace realtime
