#pragma once

#include <cstdint>
#include <string>

// Unguessable identifiers from the system's cryptographic generator.
namespace realtime {

// An invitation code: the creation time in milliseconds in base 36, "-", and twelve random
// base-36 characters (62 bits), so that nobody can join a stranger's invitation by guessing.
std::string invitation_code(std::int64_t now_ms);
// A battle id: 24 random lower-case hex digits.
std::string battle_id();
// A uniform number in [0, bound).
std::uint32_t random_below(std::uint32_t bound);

}  // namespace realtime
