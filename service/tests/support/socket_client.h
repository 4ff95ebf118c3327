#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace service_test {

// A WebSocket client of the service's sockets, as a test drives them: one frame at a time.
class SocketClient {
  public:
    // Connects and upgrades; open() tells whether the service accepted the socket.
    // `source` picks the loopback address it connects from (load tools spread over several,
    // as the service limits connections per address).
    SocketClient(unsigned short port, const std::string& target,
                 const std::string& origin = "http://127.0.0.1:18888",
                 const std::string& source = "");
    bool open() const { return open_; }

    void send(const nlohmann::json& frame);
    void send_text(const std::string& text);
    // The next frame; nothing when the connection closes or nothing comes in `limit`.
    std::optional<nlohmann::json> next(std::chrono::seconds limit = std::chrono::seconds(30));
    // The next frame of the given type, skipping others.
    std::optional<nlohmann::json> next_of(const std::string& type,
                                          std::chrono::seconds limit = std::chrono::seconds(30));
    // Drops the TCP connection without a closing handshake, as a vanished peer does.
    void drop();

  private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    bool open_ = false;
};

}  // namespace service_test
