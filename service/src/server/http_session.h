#pragma once

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "connection_table.h"
#include "server/cors.h"
#include "server/request.h"
#include "server/response.h"
#include "server/router.h"

namespace server {

class HttpSession;

// The open connections, so that a shutdown can close the idle ones at once.
class SessionRegistry {
  public:
    void add(const std::shared_ptr<HttpSession>& session);
    void close_idle_sessions();
    std::size_t live_sessions();

  private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<HttpSession>> sessions_;
};

struct ServerContext {
    const Router& router;
    const CorsPolicy& cors;
    SessionRegistry& registry;
    std::atomic<bool>& stopping;
};

// One HTTP/1.1 connection: reads a request head, decides the body limit by the route, reads the
// body, answers, and waits for the next request while the client keeps the connection.
// A WebSocket upgrade is handed to its endpoint once the head is read.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, const ServerContext& context);
    void start(std::unique_ptr<netlimits::ConnectionSlot> slot);
    void close_if_idle();

  private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void read_head();
    void on_head(boost::beast::error_code ec);
    void on_body(boost::beast::error_code ec);
    void answer();
    void upgrade();
    void respond(std::chrono::steady_clock::time_point started, const Request& request,
                 Response response);
    void send(Response response, bool keep_alive);
    void on_written(boost::beast::error_code ec, bool keep_alive);
    void release_request();
    void linger_close();
    void drain();
    void close();

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    const Route* route_ = nullptr;
    std::string origin_;
    std::string peer_address_;  // read once: a connection keeps its peer
    bool busy_ = false;
    bool upgraded_ = false;  // the stream belongs to a WebSocket session now
    std::array<char, 8192> scratch_{};
    std::string head_;  // of the answer being written; its capacity is kept for the next
    Body body_;         // held until written
    const ServerContext& context_;
    std::unique_ptr<netlimits::ConnectionSlot> slot_;
};

}  // namespace server
