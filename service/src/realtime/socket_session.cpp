/*
 * Carries one WebSocket between its peer and the hub. start() registers with the hub and accepts
 * the upgrade; then a chain of reads hands frames to the hub, each read starting the next, while
 * send() queues text that write_next() writes one at a time. send() and close() post to the
 * stream's executor, so the queue and its flags are touched there and not on the caller's thread.
 * Errors and a completed close both end in finish().
 */
#include "realtime/socket_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

namespace realtime {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {
constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
}  // namespace

SocketSession::SocketSession(beast::tcp_stream&& stream,
                             std::unique_ptr<netlimits::ConnectionSlot> slot, Hub& hub,
                             SocketLimits limits)
    : ws_(std::move(stream)),
      slot_(std::move(slot)),
      hub_(hub),
      limits_(limits),
      tokens_(limits.burst),
      refilled_(std::chrono::steady_clock::now()) {}

void SocketSession::start(Endpoint endpoint, std::string openid, std::string opponent,
                          beast::http::request<beast::http::string_body> upgrade) {
    if (slot_) slot_->working();  // a live socket is never closed to make room
    // The WebSocket stream has its own timeouts, set next; the TCP stream's timer must be off or
    // the two would interfere.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout{kHandshakeTimeout, limits_.idle, true});
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
        response.set(beast::http::field::server, "chengyue-service");
    }));
    ws_.read_message_max(limits_.largest_frame);
    ws_.text(true);
    // The hub gets a shared pointer, so the session must already be owned by one when start() is
    // called. The id is set before the first read can use it.
    id_ = hub_.open(endpoint, std::move(openid), std::move(opponent), shared_from_this());
    auto request = std::make_shared<beast::http::request<beast::http::string_body>>(std::move(upgrade));
    net::dispatch(ws_.get_executor(), [self = shared_from_this(), request] {
        self->ws_.async_accept(*request, [self, request](beast::error_code ec) {
            if (ec) return self->finish();
            self->read();
        });
    });
}

void SocketSession::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->on_read(ec);
    });
}

void SocketSession::on_read(beast::error_code ec) {
    // Closed, timed out, or a frame over the limit: the connection ends, the service goes on.
    if (ec) return finish();
    if (within_rate()) {
        const auto data = buffer_.data();
        // Over the rate a frame is read but not passed on. The count of dropped frames covers the
        // whole connection and does not go back down.
        hub_.frame(id_, {static_cast<const char*>(data.data()), data.size()});
    } else if (++dropped_ >= limits_.dropped_before_close) {
        buffer_.consume(buffer_.size());
        return close();
    }
    // Without this the next message would be appended to the one just handled.
    buffer_.consume(buffer_.size());
    read();
}

// A token bucket: a burst is allowed, a flood is dropped.
bool SocketSession::within_rate() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    // With the default limits 40 frames at once pass and the 41st is dropped; 0.05 s later one
    // more token is there. The cap keeps a long silence from saving up more than one burst.
    tokens_ = std::min(limits_.burst, tokens_ + seconds * limits_.frames_per_second);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void SocketSession::send(std::string text) {
    net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
        if (self->closing_ || self->finished_) return;
        // The frame being written still counts, as it leaves the queue only when its write
        // completes. At the limit the socket is closed without a close frame.
        if (self->queue_.size() >= self->limits_.queued_before_close) {
            self->closing_ = true;  // a peer that does not read gets nothing more
            return self->finish();
        }
        self->queue_.push_back(std::move(text));
        if (!self->writing_) self->write_next();
    });
}

void SocketSession::write_next() {
    if (queue_.empty()) {
        writing_ = false;
        if (closing_) close_now();
        return;
    }
    writing_ = true;
    // The buffer only points at the text, so the front entry must stay in the queue until the
    // handler runs; adding at the back of a deque does not move it.
    ws_.async_write(net::buffer(queue_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->queue_.pop_front();
                        if (ec) return self->finish();
                        self->write_next();
                    });
}

// Frames already queued go out first: one write at a time, the close frame included.
void SocketSession::close() {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
        if (self->closing_ || self->finished_) return;
        // From here send() drops new frames. If a write is under way, write_next() closes once the
        // queue is empty.
        self->closing_ = true;
        if (!self->writing_) self->close_now();
    });
}

void SocketSession::close_now() {
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code) { self->finish(); });
}

// Once per connection: the hub forgets it (and with it the reference that kept it alive).
void SocketSession::finish() {
    if (finished_) return;
    // Closing the socket makes pending operations fail, and their handlers come back here; the
    // flag turns them away. The handler that is running holds its own reference, so the object
    // outlives the hub's.
    finished_ = true;
    hub_.closed(id_);
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

}  // namespace realtime
