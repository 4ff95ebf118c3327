/*
 * Accepts connections and runs them, along with repeated tasks and shutdown, on one io_context
 * shared by several threads. bind must succeed before run, which starts accepting and blocks until
 * the loop ends. Each socket passes from accept to serve, which claims a place in connections_,
 * enters the session in registry_ and starts it. Accepting, its retries and stop share the
 * acceptor's strand, so they do not run at the same time. stop sets stopping_, closes the listener
 * and idle sessions, then polls registry_ until the loop can end.
 */
#include "server/server.h"

#include <algorithm>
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
// Loopback clients all share one address, so the cap is generous; it keeps one remote peer
// from taking every descriptor.
constexpr std::size_t kConnectionsPerAddress = 256;
}  // namespace

// Members are built in the order the header declares them, so context_ comes last, after the
// objects it is given.
Server::Server(Router router, CorsPolicy cors)
    : connections_(kConnectionsPerAddress, connection_capacity(netlimits::descriptor_limit())),
      acceptor_(net::make_strand(io_)),
      accept_retry_(acceptor_.get_executor()),
      router_(std::move(router)),
      cors_(std::move(cors)),
      context_{router_, cors_, registry_, stopping_} {}

Server::~Server() = default;

core::Result<unsigned short> Server::bind(const std::string& host, unsigned short port) {
    boost::system::error_code ec;
    // Only a numeric address is accepted; a name such as localhost is not resolved and fails here.
    const auto address = net::ip::make_address(host, ec);
    if (ec) return core::Failure{"invalid listen address " + host};
    const tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    // Each step runs only while ec is clear, so ec keeps the first failure. Address reuse must be
    // set before the bind it is meant to affect.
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
            // stop closes the acceptor, which ends the pending accept with an error; without this
            // check that error would start a retry.
            if (!acceptor_.is_open()) return;
            if (ec) return retry_accept_later(ec);
            accept_failures_.succeeded();
            serve(std::move(socket));
            accept();
        });
}

// Out of descriptors the same queued connection fails again at once: wait instead of spinning.
void Server::retry_accept_later(const boost::system::error_code& ec) {
    const auto step = accept_failures_.failed(netlimits::AcceptFailures::Clock::now());
    if (step.report) {
        logs::warn("accept_failed",
                   {{"reason", ec.message()}, {"since_last_report", std::to_string(*step.report)}});
    }
    accept_retry_.expires_after(step.wait);
    accept_retry_.async_wait([this](boost::system::error_code ec) {
        // stop cancels the timer, which sets ec and so ends the retries.
        if (!ec) accept();
    });
}

void Server::serve(tcp::socket socket) {
    boost::system::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    // The peer can already be gone; the socket then closes on return.
    if (ec) return;
    // Small answers must not wait for a delayed ACK.
    socket.set_option(tcp::no_delay(true), ec);
    auto session = std::make_shared<HttpSession>(std::move(socket), context_);
    // The table's callback holds the session weakly, so it does not keep a finished session alive.
    const auto id = connections_.admit(peer.address().to_string(),
                                       [weak = std::weak_ptr<HttpSession>(session)] {
                                           if (auto s = weak.lock()) s->close_if_idle();
                                       });
    if (!id) return;  // every connection is busy: the newcomer closes with its session
    registry_.add(session);
    session->start(std::make_unique<netlimits::ConnectionSlot>(connections_, *id));
}

void Server::stop() {
    if (stopping_.exchange(true)) return;
    logs::info("stopping");
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    accept_retry_.cancel();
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
    // The handler holds the timer, which keeps it alive between polls.
    timer->async_wait(
        [this, timer, deadline](boost::system::error_code) { wait_for_sessions(timer, deadline); });
}

void Server::every(std::chrono::milliseconds interval, std::function<void()> task) {
    repeat(std::make_shared<net::steady_timer>(io_), interval, std::move(task));
}

void Server::repeat(std::shared_ptr<net::steady_timer> timer, std::chrono::milliseconds interval,
                    std::function<void()> task) {
    timer->expires_after(interval);
    // The timer is armed again only after the task returns, so runs of one task never overlap, and
    // the time between starts is at least the interval plus the task's own duration.
    timer->async_wait([this, timer, interval, task = std::move(task)](boost::system::error_code ec) {
        if (ec || stopping_) return;
        try {
            task();
        } catch (const std::exception& error) {
            logs::error("timer_task_failed", {{"reason", error.what()}});
        }
        repeat(timer, interval, task);
    });
}

void Server::run(int threads) {
    net::signal_set signals(io_, SIGINT, SIGTERM);
    signals.async_wait([this](boost::system::error_code ec, int) {
        // The signal handler may run on any of the loop's threads, so stop is posted to the
        // acceptor's strand.
        if (!ec) net::post(acceptor_.get_executor(), [this] { stop(); });
    });
    accept();
    std::vector<std::thread> workers;
    // The calling thread is part of the count: 4 starts three workers, and 1 starts none.
    for (int i = 1; i < threads; ++i) workers.emplace_back([this] { io_.run(); });
    io_.run();
    for (auto& worker : workers) worker.join();
}

// A quarter of the limit, at most 128, is held back: 1024 gives 896 and 100 gives 75. The result
// is never below 8.
std::size_t connection_capacity(std::size_t descriptor_limit) {
    const std::size_t reserve = std::min<std::size_t>(descriptor_limit / 4, 128);
    return std::max<std::size_t>(descriptor_limit - reserve, 8);
}

}  // namespace server
