#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "connection_table.h"
#include "realtime/hub.h"

namespace realtime {

// How much a socket may send: frames are small JSON texts, at a human's pace.
struct SocketLimits {
    std::size_t largest_frame = 16 * 1024;
    double frames_per_second = 20;
    double burst = 40;
    std::size_t dropped_before_close = 200;
    std::size_t queued_before_close = 1024;  // frames waiting for a peer that does not read
    // Nothing heard this long, pings included, and the peer is gone (closed lid, lost network).
    std::chrono::milliseconds idle = std::chrono::seconds(60);
};

// One WebSocket connection of "/math" or "/pk": accepts the upgrade, reads frames for the hub
// within the limits, writes the hub's frames in order. Pings at the WebSocket level find dead
// peers; a live client may stay idle as long as it likes.
class SocketSession : public Peer, public std::enable_shared_from_this<SocketSession> {
  public:
    SocketSession(boost::beast::tcp_stream&& stream,
                  std::unique_ptr<netlimits::ConnectionSlot> slot, Hub& hub,
                  SocketLimits limits = {});
    void start(Endpoint endpoint, std::string openid, std::string opponent,
               boost::beast::http::request<boost::beast::http::string_body> upgrade);

    void send(std::string text) override;
    void close() override;

  private:
    void read();
    void on_read(boost::beast::error_code ec);
    bool within_rate();
    void write_next();
    void close_now();
    void finish();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::unique_ptr<netlimits::ConnectionSlot> slot_;
    Hub& hub_;
    SocketLimits limits_;
    ConnectionId id_ = 0;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool closing_ = false;
    bool finished_ = false;
    double tokens_ = 0;
    std::size_t dropped_ = 0;
    std::chrono::steady_clock::time_point refilled_;
};

}  // namespace realtime
