/*
 * Takes one race from its waiting area through the run to the results handed to the store. The
 * flag started_ splits the two phases: before start() the people are in waiting_, keyed by openid;
 * start() moves them into racers_ and empties waiting_, and from then on someone who disconnects
 * stays in racers_ with connection 0. No clock is read here: the caller passes now, asks due(),
 * calls start(), then tick() until done() holds, and takes results() last. Frames for the players
 * go into the Outbox through send_to().
 */
#include "realtime/race_room.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/log.h"
#include "race/race_json.h"
#include "race/room_rules.h"
#include "race/settlement.h"
#include "realtime/bot_rules.h"
#include "realtime/frame_rules.h"

namespace realtime {

namespace {

using nlohmann::json;

constexpr std::size_t kLongestChat = 200;  // bytes: the quick phrases are a few characters

Millis minutes(int count) { return Millis(count) * 60'000; }

}  // namespace

RaceRoom::RaceRoom(store::RaceRoom room) : room_(std::move(room)) {}

// Before the start this counts the waiting area; afterwards it counts the racers still connected,
// and bots count although they have no connection.
int RaceRoom::present() const {
    if (!started_) return int(waiting_.size());
    return int(std::count_if(racers_.begin(), racers_.end(),
                             [](const Racer& r) { return r.connection != 0 || r.member.is_bot; }));
}

json RaceRoom::joined_frame(Millis now) const {
    // With no countdown yet, or one already past, the time left is 0 and not negative.
    const Millis left = countdown_end_ ? std::max<Millis>(0, *countdown_end_ - now) : 0;
    auto members = json::array();
    for (const auto& [openid, entry] : waiting_) {
        members.push_back({{"openid", openid},
                           {"nickname", entry.second.nickname},
                           {"avatar_url", entry.second.avatar_url}});
    }
    // The seconds are rounded up, so 1 ms left shows as 1 and 1001 ms as 2; 0 is shown only when
    // nothing is left. After the start waiting_ is empty, so a rejoining racer gets an empty
    // member list here.
    return {{"type", "joined"},
            {"players", present()},
            {"waitSeconds", (left + 999) / 1000},
            {"members", std::move(members)}};
}

void RaceRoom::send_update(Outbox& out) const {
    for (const auto connection : connections())
        send_to(out, connection, {{"type", "roomUpdate"}, {"players", present()}});
}

void RaceRoom::arrive(ConnectionId connection, const store::RaceMember& member, Millis now,
                      Outbox& out) {
    // A second arrival of the same openid replaces the first connection. The old one then matches
    // nothing in waiting_, so its later close does not remove the member.
    waiting_[member.openid] = {connection, member};
    // The countdown runs from the first arrival in the waiting area.
    if (!countdown_end_) countdown_end_ = now + minutes(room_.settings.wait_minutes);
    auto joined = joined_frame(now);
    joined["room"] = race::room_json(room_, member.openid);
    send_to(out, connection, std::move(joined));
    for (const auto& [openid, entry] : waiting_) {
        // The newcomer already has the count from its joined frame.
        if (entry.first != connection)
            send_to(out, entry.first, {{"type", "roomUpdate"}, {"players", present()}});
    }
}

// In the waiting area a lost connection removes the person, and the others get the new count. In a
// running race the racer is kept, so that rejoin() can find it, and only the clock that tick()
// checks against kGoneMs starts. A racer who has finished or is out needs no such clock.
bool RaceRoom::leave(ConnectionId connection, Millis now, Outbox& out) {
    if (!started_) {
        const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                     [&](const auto& entry) { return entry.second.first == connection; });
        if (it == waiting_.end()) return false;
        waiting_.erase(it);
        send_update(out);
        return true;
    }
    Racer* racer = racer_of(connection);
    if (!racer) return false;
    racer->connection = 0;
    if (!racer->finished && !racer->out) racer->gone_since = now;
    return true;
}

std::vector<ConnectionId> RaceRoom::drop_member(const std::string& openid, Outbox& out) {
    std::vector<ConnectionId> dropped;
    const auto it = waiting_.find(openid);
    // Once the race runs nobody is dropped this way, and the caller gets an empty list.
    if (started_ || it == waiting_.end()) return dropped;
    dropped.push_back(it->second.first);
    send_to(out, it->second.first, {{"type", "raceTimeout"}, {"msg", "你已退出房间"}});
    // Erasing comes after the notice, which reads the connection through the iterator, and before
    // the update, so that the count is the new one and the dropped connection does not get it.
    waiting_.erase(it);
    send_update(out);
    return dropped;
}

std::vector<ConnectionId> RaceRoom::connections() const {
    std::vector<ConnectionId> list;
    if (!started_) {
        for (const auto& [openid, entry] : waiting_) list.push_back(entry.first);
    } else {
        for (const auto& racer : racers_)
            if (racer.connection != 0) list.push_back(racer.connection);
    }
    return list;
}

void RaceRoom::broadcast(const json& frame, Outbox& out) const {
    for (const auto connection : connections()) send_to(out, connection, frame);
}

bool RaceRoom::due(Millis now, int entered) const {
    if (started_) return false;
    if (forced_) return true;
    // The countdown alone is enough, whoever is present: it is not stopped or reset when people
    // leave the waiting area.
    if (countdown_end_ && now >= *countdown_end_) return true;
    // Everyone entered is here; a host alone waits for the countdown, or nobody could join.
    return entered >= race::kFewestRacers && present() >= entered;
}

// Only notes the wish and tells the room; the race begins when the caller next finds due() true.
// Repeated requests send no second notice.
void RaceRoom::force(Outbox& out) {
    if (started_ || forced_) return;
    forced_ = true;
    broadcast({{"type", "forceStartNotice"}}, out);
}

int RaceRoom::bots_needed() const { return std::max(0, race::kFewestRacers - present()); }

// The order matters. The window must be in place before the bots are played on it, waiting_ must
// still be filled while connections are looked up and leftovers are told, and the start frames
// come last because each one lists all the racers.
void RaceRoom::start(const std::vector<store::RaceMember>& members, BattleWindow window, Millis now,
                     Outbox& out) {
    started_ = true;
    start_ms_ = now;
    deadline_ = now + minutes(room_.settings.duration_minutes);
    window_ = std::move(window);
    room_.status = store::kRaceRunning;
    room_.started_at = now;
    for (const auto& member : members) {
        // Stored members with another status get no place in the race, even if their connection is
        // still waiting.
        if (member.status != store::kMemberRacing) continue;
        Racer racer;
        racer.member = member;
        if (member.is_bot) {
            // A bot's run is known from the bars: done from the start, at the full time.
            const auto account = play_bot(member.openid, window_.market, window_.start_index + 1,
                                          window_.end_index);
            racer.finished = true;
            racer.rate = return_rate(account, window_.market, window_.end_index);
            // This is the whole race: 600000 ms when duration_minutes is 10.
            racer.finish_ms = deadline_ - now;
        } else if (const auto here = waiting_.find(member.openid); here != waiting_.end()) {
            racer.connection = here->second.first;
        } else {
            racer.gone_since = now;  // entered but not in the waiting area: 30 s to come
        }
        racers_.push_back(std::move(racer));
    }
    // Someone in the waiting area who is no longer a member (left just now) cannot race.
    for (const auto& [openid, entry] : waiting_) {
        if (!racer(openid))
            send_to(out, entry.first, {{"type", "raceTimeout"}, {"msg", "房间已结束或不可用"}});
    }
    waiting_.clear();
    for (const auto& racer : racers_) send_to(out, racer.connection, start_frame(racer, now));
}

json RaceRoom::start_frame(const Racer& racer, Millis now) const {
    auto room = race::room_json(room_, racer.member.openid);
    room["durationMinutes"] = room_.settings.duration_minutes;
    room["initCapital"] = room_.settings.init_capital;
    room["durationDays"] = room_.settings.duration_days;
    auto players = json::array();
    for (const auto& other : racers_) {
        players.push_back({{"openid", other.member.openid},
                           {"nickname", other.member.nickname},
                           {"avatar_url", other.member.avatar_url},
                           {"isBot", other.member.is_bot}});
    }
    // The full duration is the same in each start frame, while the remaining time shrinks:
    // rejoining a 10-minute race after 4 minutes gives 600000 and 360000. During the grace after
    // the deadline the remaining time is 0.
    return {{"type", "raceStart"},
            {"room", std::move(room)},
            {"state", {{"funds", room_.settings.init_capital}}},
            {"players", std::move(players)},
            {"stockInfo",
             {{"stockCode", window_.stock_code},
              {"stockName", window_.stock_name},
              {"startDate", core::format_compact(window_.start_date)},
              {"endDate", core::format_compact(window_.end_date)},
              {"newstartDate", core::format_compact(window_.new_start_date)}}},
            {"startTs", start_ms_},
            {"durationMs", deadline_ - start_ms_},
            {"remainingMs", std::max<Millis>(0, deadline_ - now)}};
}

bool RaceRoom::racer(const std::string& openid) const {
    return std::any_of(racers_.begin(), racers_.end(),
                       [&](const Racer& r) { return r.member.openid == openid; });
}

// The new connection takes the racer over, so a late close of the old one finds no racer and
// cannot mark the player as gone. A racer who is already out stays out, since only gone_since is
// cleared.
void RaceRoom::rejoin(ConnectionId connection, const std::string& openid, Millis now, Outbox& out) {
    for (auto& racer : racers_) {
        if (racer.member.openid != openid) continue;
        racer.connection = connection;
        racer.gone_since.reset();
        auto joined = joined_frame(now);
        joined["room"] = race::room_json(room_, openid);
        send_to(out, connection, std::move(joined));
        send_to(out, connection, start_frame(racer, now));
        // tick() announces the time-up once, so whoever was away at that moment has to be told
        // here.
        if (time_up_sent_ && !racer.finished) send_to(out, connection, {{"type", "raceTimeUp"}});
        return;
    }
}

// Connection 0 stands for bots and absent players alike, so it must not match. The pointer goes
// into racers_, which stops growing once start() is done.
RaceRoom::Racer* RaceRoom::racer_of(ConnectionId connection) {
    for (auto& racer : racers_)
        if (connection != 0 && racer.connection == connection) return &racer;
    return nullptr;
}

// Scores the player by replaying the reported trades on the race's own bars. The first report
// counts; later ones, and those of a racer who is out, are ignored.
void RaceRoom::finish(ConnectionId connection, const json& frame, Millis now) {
    Racer* racer = racer_of(connection);
    if (!racer || racer->finished || racer->out) return;
    const race::RaceBars bars{window_.market, window_.dates, window_.start_index, window_.end_index};
    int dropped = 0;
    const auto trades = race::read_trades(frame.value("trades", json::array()), bars, &dropped);
    // The bar at which the result is valued: the one of last_date, or the start bar when that date
    // is absent or is not found among the bars.
    int valued = window_.start_index;
    if (const auto last = frame.find("last_date"); last != frame.end()) {
        if (const auto bar = race::bar_of_date(*last, bars)) valued = *bar;
    }
    const auto replay = race::replay(bars, room_.settings.init_capital, trades, valued);
    racer->finished = true;
    racer->rate = replay.rate;
    // Time is measured by the caller's clock, not taken from the frame, and kept between 0 and the
    // race's length plus the grace.
    racer->finish_ms = std::clamp<Millis>(now - start_ms_, 0, deadline_ - start_ms_ + race::kFinishGraceMs);
    const auto claim = frame.find("final_rate");
    // The claimed rate is only compared and logged; the replayed one stands. A claim of 12.345
    // against 12.34 is within the tolerance, while 12.36 is logged.
    const bool differs = claim != frame.end() && claim->is_number() &&
                         std::abs(claim->get<double>() - replay.rate) >= 0.01;
    if (differs || replay.refused + dropped > 0) {
        logs::info("race_claim_differs", {{"room", std::to_string(room_.id)},
                                          {"openid", racer->member.openid},
                                          {"claimed", claim != frame.end() ? claim->dump() : ""},
                                          {"service", std::to_string(replay.rate)},
                                          {"refused", std::to_string(replay.refused + dropped)}});
    }
}

void RaceRoom::quit(ConnectionId connection) {
    Racer* racer = racer_of(connection);
    // A result already reported survives quitting. The connection stays with the racer, so chat
    // and broadcasts still reach it.
    if (racer && !racer->finished) racer->out = true;
}

void RaceRoom::chat(ConnectionId connection, const json& frame, Outbox& out) {
    const auto text = text_field(frame, "text");
    // The limit is on bytes, not characters: 66 three-byte characters (198 bytes) pass, 67 (201
    // bytes) are dropped without an answer.
    if (text.empty() || text.size() > kLongestChat) return;
    // The name shown to the others comes from the stored member and not from the frame. A
    // connection that is not in this room finds no sender, and its text goes nowhere.
    const store::RaceMember* sender = nullptr;
    if (!started_) {
        for (const auto& [openid, entry] : waiting_)
            if (entry.first == connection) sender = &entry.second;
    } else if (const Racer* racer = racer_of(connection)) {
        sender = &racer->member;
    }
    if (!sender) return;
    const json relayed = {{"type", "danmaku"},
                          {"sender", sender->openid},
                          {"senderNick", sender->nickname},
                          {"text", text}};
    for (const auto other : connections())
        if (other != connection) send_to(out, other, relayed);
}

void RaceRoom::tick(Millis now, Outbox& out) {
    if (!started_) return;
    if (now >= deadline_ && !time_up_sent_) {
        time_up_sent_ = true;
        for (const auto& racer : racers_)
            if (!racer.finished && !racer.out) send_to(out, racer.connection, {{"type", "raceTimeUp"}});
    }
    // Both limits end in out, which finish() then refuses. Once the deadline and the grace have
    // passed, every racer is finished or out, so done() is sure to become true even if nobody
    // reports.
    for (auto& racer : racers_) {
        if (racer.finished || racer.out) continue;
        const bool gone = racer.gone_since && now - *racer.gone_since >= race::kGoneMs;
        if (gone || now >= deadline_ + race::kFinishGraceMs) racer.out = true;
    }
}

// Bots are finished from the start, so only the humans are waited for. A race with no racers at
// all is done at once.
bool RaceRoom::done() const {
    return started_ && std::all_of(racers_.begin(), racers_.end(),
                                   [](const Racer& r) { return r.finished || r.out; });
}

// Meant for after done(): a racer who has not finished is reported as having left, with rate and
// time 0.
std::vector<store::MemberResult> RaceRoom::results() const {
    std::vector<race::Entrant> entrants;
    for (const auto& racer : racers_) {
        entrants.push_back({racer.member.openid, racer.member.is_bot, racer.finished, racer.rate,
                            racer.finish_ms, racer.member.entry_order, racer.member.paid_points});
    }
    const auto settlement = race::settle(entrants);
    std::vector<store::MemberResult> results;
    for (std::size_t i = 0; i < racers_.size(); ++i) {
        const auto& racer = racers_[i];
        // Placings are matched to racers by position, so the entrants must keep the order of
        // racers_.
        const auto& placing = settlement.placings[i];
        results.push_back({racer.member.id,
                           racer.finished ? store::kMemberFinished : store::kMemberLeft,
                           placing.rank, racer.finished ? racer.rate : 0,
                           racer.finished ? racer.finish_ms : 0, placing.reward, placing.refund});
    }
    return results;
}

}  // namespace realtime
