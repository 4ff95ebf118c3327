#include "port_probe.h"

#include "listener_socket.h"

namespace shell {

PortChoice choose_port(const std::function<bool(std::uint16_t)>& can_bind, std::uint16_t first,
                       std::uint16_t last) {
    for (std::uint32_t p = first; p <= last; ++p) {
        if (can_bind(static_cast<std::uint16_t>(p))) return {static_cast<std::uint16_t>(p), true};
    }
    return {first, false};
}

bool can_bind_loopback(std::uint16_t port) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io);
    // Only a live listener makes a port taken, and the client's storage is tied to the port.
    return !listen_loopback(acceptor, port);
}

}  // namespace shell
