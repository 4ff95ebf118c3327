#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/race_store.h"

// What a race room may be and how long each of its stages lasts.
namespace race {

inline constexpr const char* kDefaultTitle = "比赛房间";
inline constexpr std::size_t kLongestTitle = 30;    // characters
inline constexpr std::size_t kLongestNotice = 200;  // characters
inline constexpr int kPageSize = 20;
inline constexpr std::int64_t kDissolveAfterSeconds = 30 * 60;  // not started by then: dissolved
inline constexpr std::int64_t kEndedWindowSeconds = 24 * 60 * 60;
inline constexpr std::int64_t kGoneMs = 30'000;          // away longer: "未完成"
inline constexpr std::int64_t kFinishGraceMs = 30'000;   // after the deadline, for late "finish"
inline constexpr int kFewestRacers = 2;                  // bots fill up to this

// The first field (by name) whose value is not one of the choices, or nothing. The title and
// notice are counted in characters, not bytes.
std::optional<std::string> settings_problem(const store::RaceRoomSettings& settings);

// The ticket a room charges: only a points-ticket room charges anything.
std::int64_t ticket_of(const store::RaceRoomSettings& settings);

// The unix second at which the China-time day holding `now` began.
std::int64_t china_day_start(std::int64_t now);

// "2026-12-16 08:05" in China time; "" for 0.
std::string china_time_text(std::int64_t unix_seconds);

}  // namespace race
