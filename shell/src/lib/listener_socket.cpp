/*
 * Creates the listening and accepted sockets with direct system calls, so that close-on-exec is
 * set atomically, and then hands the descriptors to Asio objects.
 */
#include "listener_socket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

boost::system::error_code last_error() { return {errno, boost::system::system_category()}; }

}  // namespace

boost::system::error_code listen_loopback(tcp::acceptor& acceptor, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return last_error();
    boost::system::error_code ec;
    acceptor.assign(tcp::v4(), fd, ec);
    // Until assign succeeds the descriptor belongs to this function; afterwards the acceptor owns
    // it and closes it.
    if (ec) {
        ::close(fd);
        return ec;
    }
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    // Address reuse so that a port left in TIME_WAIT by the last run still counts as free.
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    // accept_connection calls accept4 on this descriptor directly, and would block the whole event
    // loop without this.
    if (!ec) acceptor.non_blocking(true, ec);
    return ec;
}

boost::system::error_code accept_connection(tcp::acceptor& acceptor, tcp::socket& socket) {
    // An accepted socket does not inherit close-on-exec from the listener, so the flag is
    // requested again here.
    const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return errno == EAGAIN ? net::error::would_block : last_error();
    boost::system::error_code ec;
    socket.assign(tcp::v4(), fd, ec);
    if (ec) ::close(fd);
    return ec;
}

}  // namespace shell
