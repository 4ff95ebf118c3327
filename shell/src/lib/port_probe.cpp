#include "port_probe.h"

#include <boost/asio/ip/tcp.hpp>

namespace shell {

PortChoice choose_port(const std::function<bool(std::uint16_t)>& can_bind, std::uint16_t first,
                       std::uint16_t last) {
    for (std::uint32_t p = first; p <= last; ++p) {
        if (can_bind(static_cast<std::uint16_t>(p))) return {static_cast<std::uint16_t>(p), true};
    }
    return {first, false};
}

bool can_bind_loopback(std::uint16_t port) {
    namespace net = boost::asio;
    net::io_context io;
    net::ip::tcp::acceptor acceptor(io);
    boost::system::error_code ec;
    const net::ip::tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    acceptor.open(endpoint.protocol(), ec);
    // Address reuse so that a port left in TIME_WAIT by the last run still counts as free:
    // only a live listener makes a port taken, and the client's storage is tied to the port.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    return !ec;
}

}  // namespace shell
