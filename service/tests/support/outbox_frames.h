#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "realtime/outbox.h"

namespace service_test {

// The frames an outbox holds for one connection, in order.
inline std::vector<nlohmann::json> frames_to(const realtime::Outbox& out,
                                             realtime::ConnectionId id) {
    std::vector<nlohmann::json> frames;
    for (const auto& message : out) {
        if (message.to == id) frames.push_back(message.frame);
    }
    return frames;
}

}  // namespace service_test
