#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "accept_failures.h"
#include "connection_table.h"
#include "server/cors.h"
#include "server/http_session.h"
#include "server/router.h"

namespace server {

// The listening socket and the threads that run every connection on one io_context.
class Server {
  public:
    Server(Router router, CorsPolicy cors);
    ~Server();

    // Binds the address; port 0 takes a free port. Yields the port actually bound.
    core::Result<unsigned short> bind(const std::string& host, unsigned short port);
    // Serves until SIGINT or SIGTERM; answers in flight are finished, idle connections closed.
    void run(int threads);
    // A task repeated on the server's threads while it runs (the realtime rules' timers).
    void every(std::chrono::milliseconds interval, std::function<void()> task);

  private:
    void accept();
    void retry_accept_later(const boost::system::error_code& ec);
    void serve(boost::asio::ip::tcp::socket socket);
    void stop();
    void repeat(std::shared_ptr<boost::asio::steady_timer> timer, std::chrono::milliseconds interval,
                std::function<void()> task);
    void wait_for_sessions(std::shared_ptr<boost::asio::steady_timer> timer,
                           std::chrono::steady_clock::time_point deadline);

    netlimits::ConnectionTable connections_;  // outlives the sessions that the io_context holds
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer accept_retry_;
    netlimits::AcceptFailures accept_failures_;
    Router router_;
    CorsPolicy cors_;
    SessionRegistry registry_;
    std::atomic<bool> stopping_{false};
    ServerContext context_;
};

// How many connections the service keeps open for a process allowed `descriptor_limit` open
// files: all but a reserve for the database, its journal and the log.
std::size_t connection_capacity(std::size_t descriptor_limit);

}  // namespace server
