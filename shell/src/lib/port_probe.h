#pragma once

#include <cstdint>
#include <functional>

namespace shell {

inline constexpr std::uint16_t kFirstPort = 18888;
inline constexpr std::uint16_t kLastPort = 18899;

struct PortChoice {
    std::uint16_t port;
    bool serve;  // false when every port was taken: the window still opens on the first port
};

// Takes the first port in [first, last] that can_bind accepts.
PortChoice choose_port(const std::function<bool(std::uint16_t)>& can_bind,
                       std::uint16_t first = kFirstPort, std::uint16_t last = kLastPort);

// Binds a listener on 127.0.0.1:port and closes it at once.
bool can_bind_loopback(std::uint16_t port);

}  // namespace shell
