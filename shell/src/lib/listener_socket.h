#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>

namespace shell {

// Sockets opened close-on-exec from their first instant: the window's thread starts WebKit's
// helper processes while this thread listens, and a child that inherits the listening socket
// holds the port after the program exits.

// Opens, binds and listens on 127.0.0.1:port (0 lets the system choose).
boost::system::error_code listen_loopback(boost::asio::ip::tcp::acceptor& acceptor,
                                          std::uint16_t port);

// Takes one waiting connection without blocking; would_block when none is waiting.
boost::system::error_code accept_connection(boost::asio::ip::tcp::acceptor& acceptor,
                                            boost::asio::ip::tcp::socket& socket);

}  // namespace shell
