#include "realtime/battle_room.h"

#include <algorithm>

#include "core/dates.h"
#include "realtime/bot_rules.h"

namespace realtime {

namespace {

using nlohmann::json;

// A player whose battle page has not connected yet gets longer than a dropped one: the page
// loads its bars first.
constexpr Millis kJoinAllowance = 60'000;
// Gifts paid for but never announced are not kept without end.
constexpr std::size_t kMostPendingGifts = 32;

}  // namespace

BattleRoom::BattleRoom(std::string pkid, const Pairing& players, BattleWindow window, Millis now)
    : pkid_(std::move(pkid)), window_(std::move(window)) {
    sides_[0].openid = players.user1;
    sides_[1].openid = players.user2;
    for (int side = 0; side < 2; ++side) {
        if (is_bot(side)) {
            // The bot's run is known from the bars: it is done from the start.
            sides_[side].account = play_bot(sides_[side].openid, window_.market,
                                            window_.start_index + 1, window_.end_index);
            sides_[side].status = Status::ended;
        } else {
            sides_[side].gone_since = now;
        }
    }
}

bool BattleRoom::is_bot(int side) const { return realtime::is_bot(sides_[side].openid); }

std::optional<int> BattleRoom::side_of(std::string_view openid) const {
    for (int side = 0; side < 2; ++side) {
        if (!is_bot(side) && sides_[side].openid == openid) return side;
    }
    return std::nullopt;
}

void BattleRoom::join(int side, ConnectionId connection, Millis now, Outbox& out) {
    Player& player = sides_[side];
    player.connection = connection;
    player.gone_since.reset();
    if (!player.first_join && player.status == Status::playing) player.first_join = now;
    send_to(out, connection,
            {{"type", "initialState"},
             {"state", {{"funds", kBattleFunds}}},
             {"stockInfo",
              {{"stockCode", window_.stock_code},
               {"stockName", window_.stock_name},
               {"startDate", core::format_compact(window_.start_date)},
               {"endDate", core::format_compact(window_.end_date)},
               {"newstartDate", core::format_compact(window_.new_start_date)},
               {"pkid", pkid_}}}});
}

void BattleRoom::action(int side, std::string_view action, int bar, Outbox& out) {
    Player& player = sides_[side];
    if (player.status != Status::playing) return;
    if (action != "buy" && action != "sell") return;
    if (bar < window_.start_index || bar > window_.end_index) return;
    const auto order = action == "buy" ? Side::buy : Side::sell;
    if (place_order(player.account, window_.market, order, bar) != Refusal::none) return;
    const Player& other = sides_[1 - side];
    send_to(out, other.connection,
            {{"type", "action"},
             {"action", action},
             {"quantity", player.account.trades.back().shares},
             {"ratio", 1},
             {"newIndex", bar},
             {"sender", player.openid},
             {"opponentOpenid", other.openid}});
}

void BattleRoom::relay(int side, const json& frame, Outbox& out) {
    if (sides_[side].status != Status::playing) return;
    send_to(out, sides_[1 - side].connection, frame);
}

void BattleRoom::accept_gift(int side, const ledger::Gift& gift) {
    auto& gifts = sides_[side].gifts;
    if (gifts.size() < kMostPendingGifts) gifts.push_back(gift);
}

// Only a gift the service took is shown to the opponent, with the service's own points.
void BattleRoom::relay_gift(int side, const json& frame, Outbox& out) {
    auto& gifts = sides_[side].gifts;
    const auto type = frame.find("gift");
    if (type == frame.end() || !type->is_string()) return;
    const auto it = std::ranges::find_if(gifts, [&](const ledger::Gift& gift) {
        return gift.type == type->get_ref<const std::string&>();
    });
    if (it == gifts.end()) return;
    json relayed = frame;
    relayed["gift"] = std::string(it->type);
    relayed["name"] = std::string(it->name);
    relayed["icon"] = std::string(it->icon);
    relayed["points"] = it->points;
    gifts.erase(it);
    send_to(out, sides_[1 - side].connection, std::move(relayed));
}

// A quitter's account stands as it was left; everyone is valued at the last close.
double BattleRoom::final_rate(int side) const {
    return return_rate(sides_[side].account, window_.market, window_.end_index);
}

double BattleRoom::return_of(int side) const { return final_rate(side); }

json BattleRoom::end_frame(int side) const {
    const int other = 1 - side;
    const bool won = result_ ? result_->winner_openid == sides_[side].openid
                             : first_quitter_ == other;
    return {{"type", "end"},
            {"other", sides_[other].status == Status::quit ? kQuitRemark : ""},
            {"totalReturnRate", final_rate(other)},
            {"result", won ? "胜" : "输"}};
}

void BattleRoom::end(int side, bool quitting, Millis now, Outbox& out) {
    if (sides_[side].status != Status::playing) return;
    if (quitting) return quit(side, now, out);
    sides_[side].status = Status::ended;
    complete_if_done(now, out);
}

// The first to leave loses. A player still playing hears of it at once and plays on; the
// verdict comes again when that player ends.
void BattleRoom::quit(int side, Millis now, Outbox& out) {
    sides_[side].status = Status::quit;
    if (!first_quitter_) first_quitter_ = side;
    const Player& other = sides_[1 - side];
    if (other.status == Status::playing) send_to(out, other.connection, end_frame(1 - side));
    complete_if_done(now, out);
}

void BattleRoom::complete_if_done(Millis now, Outbox& out) {
    if (result_ || abandoned_) return;
    for (const auto& player : sides_) {
        if (player.status == Status::playing) return;
    }
    store::BattleResult result;
    result.pkid = pkid_;
    result.user1_openid = sides_[0].openid;
    result.user2_openid = sides_[1].openid;
    result.stock_code = window_.stock_code;
    result.stock_name = window_.stock_name;
    result.new_start_date = window_.new_start_date;
    result.start_date = window_.start_date;
    result.end_date = window_.end_date;
    result.user1_rate = final_rate(0);
    result.user2_rate = final_rate(1);
    result.user1_quit = sides_[0].status == Status::quit;
    result.user2_quit = sides_[1].status == Status::quit;
    // A win needs a strictly higher return; equal returns leave both without one, and so does
    // a battle that both left silent.
    const bool both_silent = sides_[0].silent && sides_[1].silent;
    if (first_quitter_) {
        result.winner_openid = sides_[1 - *first_quitter_].openid;
    } else if (!both_silent && result.user1_rate != result.user2_rate) {
        result.winner_openid = sides_[result.user1_rate > result.user2_rate ? 0 : 1].openid;
    }
    result.finished_at = now / 1000;
    result_ = std::move(result);
    for (int side = 0; side < 2; ++side) {
        const Player& player = sides_[side];
        if (player.status == Status::ended || player.silent) send_to(out, player.connection, end_frame(side));
    }
}

void BattleRoom::dropped(ConnectionId connection, Millis now) {
    for (auto& player : sides_) {
        if (connection == 0 || player.connection != connection) continue;
        player.connection = 0;
        if (player.status == Status::playing) player.gone_since = now;
    }
}

void BattleRoom::tick(Millis now, Millis grace, Outbox& out, Closing& closing) {
    const bool anyone_came = sides_[0].first_join || sides_[1].first_join;
    for (int side = 0; side < 2; ++side) {
        const Player& player = sides_[side];
        if (player.status != Status::playing || !player.gone_since) continue;
        const Millis allowed = player.first_join ? grace : std::max(grace, kJoinAllowance);
        if (now - *player.gone_since < allowed) continue;
        if (!anyone_came) {
            abandoned_ = true;  // nobody played: no verdict to keep
            return;
        }
        quit(side, now, out);
    }
    if (const auto due = deadline(); due && now >= *due) end_silent(now, out, closing);
}

std::optional<Millis> BattleRoom::deadline() const {
    std::optional<Millis> later;
    for (const auto& player : sides_) {
        if (player.first_join) later = std::max(later.value_or(*player.first_join), *player.first_join);
    }
    if (!later) return std::nullopt;
    const Millis bars = window_.end_index - window_.start_index;
    return *later + kClockDelayMs + bars * kBarMs + kEndGraceMs;
}

// A page that never says "end" (crashed, asleep, or holding the opponent hostage) loses as a
// quitter, so the other hears the verdict it waits for. The silent page hears it too, then its
// socket closes: its battle is over.
void BattleRoom::end_silent(Millis now, Outbox& out, Closing& closing) {
    std::vector<int> silent;
    for (int side = 0; side < 2; ++side) {
        Player& player = sides_[side];
        if (player.status != Status::playing) continue;
        player.status = Status::quit;
        player.silent = true;
        if (player.connection != 0) closing.push_back(player.connection);
        silent.push_back(side);
    }
    // Both silent: neither left first.
    if (silent.size() == 1 && !first_quitter_) first_quitter_ = silent.front();
    complete_if_done(now, out);
}

std::optional<store::BattleResult> BattleRoom::take_result() {
    if (!result_ || result_taken_) return std::nullopt;
    result_taken_ = true;
    return result_;
}

bool BattleRoom::over() const { return abandoned_ || (result_ && result_taken_); }

}  // namespace realtime
