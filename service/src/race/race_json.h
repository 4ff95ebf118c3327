#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "store/race_store.h"

// Rooms and members as the race pages read them, over HTTP and on the "/race" socket.
namespace race {

// The room record; the host's chosen stock stays hidden from others until the race has ended.
nlohmann::json room_json(const store::RaceRoom& room, std::string_view viewer_openid);
nlohmann::json member_json(const store::RaceMember& member);
// Members by rank (unranked last), then seat: the order of a ranking.
nlohmann::json ranking_json(std::vector<store::RaceMember> members);

}  // namespace race
