#include "server/server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>
#include <vector>

#include "core/log.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr auto kShutdownGrace = std::chrono::seconds(5);
constexpr auto kShutdownPoll = std::chrono::milliseconds(20);
}  // namespace

Server::Server(Router router, CorsPolicy cors)
    : acceptor_(net::make_strand(io_)),
      router_(std::move(router)),
      cors_(std::move(cors)),
      context_{router_, cors_, registry_, stopping_} {}

Server::~Server() = default;

core::Result<unsigned short> Server::bind(const std::string& host, unsigned short port) {
    boost::system::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec) return core::Failure{"invalid listen address " + host};
    const tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        return core::Failure{"cannot listen on " + host + ":" + std::to_string(port) + ": " +
                             ec.message()};
    return acceptor_.local_endpoint().port();
}

void Server::accept() {
    acceptor_.async_accept(
        net::make_strand(io_), [this](boost::system::error_code ec, tcp::socket socket) {
            if (ec) {
                if (!acceptor_.is_open()) return;
                logs::warn("accept_failed", {{"reason", ec.message()}});
            } else {
                // Small answers must not wait for a delayed ACK.
                socket.set_option(tcp::no_delay(true), ec);
                auto session = std::make_shared<HttpSession>(std::move(socket), context_);
                registry_.add(session);
                session->start();
            }
            accept();
        });
}

void Server::stop() {
    if (stopping_.exchange(true)) return;
    logs::info("stopping");
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    registry_.close_idle_sessions();
    wait_for_sessions(std::make_shared<net::steady_timer>(io_),
                      std::chrono::steady_clock::now() + kShutdownGrace);
}

// Ends the loop once every connection has finished its answer, or at the deadline.
void Server::wait_for_sessions(std::shared_ptr<net::steady_timer> timer,
                               std::chrono::steady_clock::time_point deadline) {
    if (registry_.live_sessions() == 0 || std::chrono::steady_clock::now() >= deadline) {
        io_.stop();
        return;
    }
    timer->expires_after(kShutdownPoll);
    timer->async_wait(
        [this, timer, deadline](boost::system::error_code) { wait_for_sessions(timer, deadline); });
}

void Server::run(int threads) {
    net::signal_set signals(io_, SIGINT, SIGTERM);
    signals.async_wait([this](boost::system::error_code ec, int) {
        if (!ec) net::post(acceptor_.get_executor(), [this] { stop(); });
    });
    accept();
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) workers.emplace_back([this] { io_.run(); });
    io_.run();
    for (auto& worker : workers) worker.join();
}

}  // namespace server
