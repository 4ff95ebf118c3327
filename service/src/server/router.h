#pragma once

#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "connection_table.h"
#include "server/request.h"
#include "server/response.h"

namespace server {

using Handler = std::function<Response(const Request&)>;
// Whether a session token is live; asked before a large body is read.
using TokenCheck = std::function<bool(std::string_view token)>;
// Whether the Host header names this service; asked before anything else.
using HostCheck = std::function<bool(std::string_view host)>;

// A WebSocket upgrade: the connection, its upgrade request and its place among the connections.
struct Upgrade {
    boost::beast::tcp_stream stream;
    boost::beast::http::request<boost::beast::http::string_body> message;
    std::unique_ptr<netlimits::ConnectionSlot> slot;
};
// An endpoint's answer to an upgrade request (target, query and headers as for a call): the
// refusal to send, or what takes the connection over.
struct UpgradeDecision {
    std::optional<Response> refusal;
    std::function<void(Upgrade)> take;
};
using UpgradeHandler = std::function<UpgradeDecision(const Request&)>;

constexpr std::size_t kDefaultBodyLimit = 64 * 1024;
// Bodies above this are read only for a caller with a live session token, so that nobody
// without an account can make the service hold and parse megabytes.
constexpr std::size_t kOpenBodyLimit = kDefaultBodyLimit;

struct Route {
    Handler get;
    Handler post;
    std::size_t body_limit = kDefaultBodyLimit;  // for POST bodies; a larger one is refused
    bool post_is_slow = false;                   // runs on the slow-work pool
};

// Paths as the client names them ("stock.php", "news/get_notifications.php") to handlers.
class Router {
  public:
    void on_get(std::string path, Handler handler);
    void on_post(std::string path, Handler handler, std::size_t body_limit = kDefaultBodyLimit);
    // A POST whose handler spends long on the CPU (password hashing): it runs on a small pool of
    // its own, so that the I/O threads go on answering everyone else meanwhile.
    void on_slow_post(std::string path, Handler handler);
    const Route* find(std::string_view path) const;
    void on_upgrade(std::string path, UpgradeHandler handler);
    const UpgradeHandler* find_upgrade(std::string_view path) const;

    void check_tokens_with(TokenCheck check) { token_check_ = std::move(check); }
    bool token_is_live(std::string_view token) const { return token_check_ && token_check_(token); }
    void check_hosts_with(HostCheck check) { host_check_ = std::move(check); }
    bool host_is_served(std::string_view host) const { return !host_check_ || host_check_(host); }

    boost::asio::thread_pool& slow_work() const { return *slow_work_; }

  private:
    std::map<std::string, Route, std::less<>> routes_;
    std::map<std::string, UpgradeHandler, std::less<>> upgrades_;
    TokenCheck token_check_;
    HostCheck host_check_;
    // Two threads: hashing is memory-hard (64 MiB a try), so this also bounds its memory.
    std::shared_ptr<boost::asio::thread_pool> slow_work_ =
        std::make_shared<boost::asio::thread_pool>(2);
};

}  // namespace server
