#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace realtime {

// One socket connection, numbered by the hub; 0 is nobody (a bot has no connection).
using ConnectionId = std::uint64_t;
// Milliseconds since 1970; the rules take the time as a value so that tests can set it.
using Millis = std::int64_t;

struct Outgoing {
    ConnectionId to = 0;
    nlohmann::json frame;
};

// The frames a step of the rules wants sent; the socket layer delivers them.
using Outbox = std::vector<Outgoing>;

// What a step wants done besides sending frames: connections to close (after the frames).
using Closing = std::vector<ConnectionId>;

inline void send_to(Outbox& out, ConnectionId to, nlohmann::json frame) {
    if (to != 0) out.push_back({to, std::move(frame)});
}

}  // namespace realtime
