/*
 * Makes the identifiers and random numbers, drawing each random part from libsodium.
 */
#include "realtime/random_codes.h"

#include <sodium.h>

#include <algorithm>

namespace realtime {

namespace {
constexpr char kBase36[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Digits come out lowest first and are then reversed: 71 gives "z1", then "1z". Zero still yields
// "0"; a negative value must not reach this.
std::string base36(std::int64_t value) {
    std::string text;
    do {
        text += kBase36[value % 36];
        value /= 36;
    } while (value > 0);
    std::reverse(text.begin(), text.end());
    return text;
}
}  // namespace

std::uint32_t random_below(std::uint32_t bound) { return bound ? randombytes_uniform(bound) : 0; }

std::string invitation_code(std::int64_t now_ms) {
    std::string code = base36(std::max<std::int64_t>(now_ms, 0)) + "-";
    for (int i = 0; i < 12; ++i) code += kBase36[randombytes_uniform(36)];
    return code;
}

std::string battle_id() {
    std::string id;
    // The first 16 characters of kBase36 are the hex digits.
    for (int i = 0; i < 24; ++i) id += kBase36[randombytes_uniform(16)];
    return id;
}

}  // namespace realtime
