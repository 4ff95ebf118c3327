/*
 * Converts stored race records to the JSON the client receives. room_json depends on who is
 * asking, while member_json gives the same fields to everyone. ranking_json orders members and
 * builds each entry with member_json, so a field added there shows up in rankings too.
 */
#include "race/race_json.h"

#include <algorithm>

#include "race/room_rules.h"
#include "race/settlement.h"

namespace race {

nlohmann::json room_json(const store::RaceRoom& room, std::string_view viewer_openid) {
    const auto& s = room.settings;
    // Until the race has ended, only the room's creator sees the stock code. Others still get the
    // stock_codes key, but with an empty string.
    const bool reveal = room.status == store::kRaceEnded || viewer_openid == room.creator_openid;
    // started_at is divided by 1000 before formatting while created_at and ended_at are passed as
    // they are, so the three fields must not be treated as one unit.
    return {{"id", room.id},
            {"room_no", room.room_no},
            {"title", s.title},
            {"notice", s.notice},
            {"status", room.status},
            {"type", s.type},
            {"mode", 0},
            {"creator_openid", room.creator_openid},
            {"creator_nickname", room.creator_nickname},
            {"member_count", room.member_count},
            {"max_players", s.max_players},
            {"init_capital", s.init_capital},
            {"duration_days", s.duration_days},
            {"duration_minutes", s.duration_minutes},
            {"wait_minutes", s.wait_minutes},
            {"enter_type", s.enter_type},
            {"entry_points", s.entry_points},
            {"fee_rate", kFeePercent},
            {"prize_pool", room.prize_pool},
            {"created_at", china_time_text(room.created_at)},
            {"start_time", china_time_text(room.started_at / 1000)},
            {"ended_at", china_time_text(room.ended_at)},
            {"stock_codes", reveal ? s.stock_code : ""}};
}

nlohmann::json member_json(const store::RaceMember& m) {
    return {{"id", m.id},
            {"room_id", m.room_id},
            {"seat_no", m.seat_no},
            {"openid", m.openid},
            {"nickname", m.nickname},
            {"avatar_url", m.avatar_url},
            {"status", m.status},
            {"rank", m.rank},
            {"final_rate", m.final_rate},
            {"finish_ts", m.finish_ts},
            {"reward_points", m.reward_points},
            {"paid_points", m.paid_points},
            {"is_bot", m.is_bot}};
}

// Takes the list by value, so sorting leaves the caller's order alone.
nlohmann::json ranking_json(std::vector<store::RaceMember> members) {
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        // A rank of 0 or less means unranked and sorts behind the ranked members. Ranks 2, 0, 1 in
        // seats 1, 2, 3 come out as seats 3, 1, 2.
        const int ra = a.rank > 0 ? a.rank : 1 << 30;
        const int rb = b.rank > 0 ? b.rank : 1 << 30;
        return ra != rb ? ra < rb : a.seat_no < b.seat_no;
    });
    // Starting from an explicit array makes an empty room serialise as [] rather than null.
    auto list = nlohmann::json::array();
    for (const auto& member : members) list.push_back(member_json(member));
    return list;
}

}  // namespace race
