/*
 * Offers a WebSocket connection as blocking calls that handle one frame at a time. Connecting, the
 * handshake and writes are synchronous; only next runs the io_context, to put a time limit on its
 * read. open_ takes the handshake's result and turns false on a failed or timed-out read or a
 * drop, after which next returns nothing at once. A failed TCP connect throws, whereas a refused
 * upgrade only leaves open_ false.
 */
#include "socket_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace service_test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

SocketClient::SocketClient(unsigned short port, const std::string& target,
                           const std::string& origin, const std::string& source)
    : ws_(io_) {
    if (!source.empty()) {
        // The source address must be bound before connecting; port 0 takes any free one.
        auto& socket = beast::get_lowest_layer(ws_).socket();
        socket.open(net::ip::tcp::v4());
        socket.bind(net::ip::tcp::endpoint(net::ip::make_address(source), 0));
    }
    beast::get_lowest_layer(ws_).connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) request.set(beast::http::field::origin, origin);
    }));
    websocket::response_type response;
    beast::error_code ec;
    ws_.handshake(response, "127.0.0.1:" + std::to_string(port), target, ec);
    open_ = !ec;
    ws_.text(true);
}

void SocketClient::send(const nlohmann::json& frame) { send_text(frame.dump()); }

void SocketClient::send_text(const std::string& text) {
    beast::error_code ignored;
    // A failed write is not reported here.
    ws_.write(net::buffer(text), ignored);
}

std::optional<nlohmann::json> SocketClient::next(std::chrono::seconds limit) {
    if (!open_) return std::nullopt;
    beast::flat_buffer buffer;
    std::optional<beast::error_code> result;
    ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) { result = ec; });
    // An earlier run leaves the context stopped, and run_for would then return without reading.
    io_.restart();
    io_.run_for(limit);
    if (!result) {
        // Nothing came: the socket is given up, a read cannot be resumed.
        beast::get_lowest_layer(ws_).close();
        // Closing makes the pending read finish with an error. Running its handler now matters, as
        // it refers to buffer and result on this stack.
        io_.restart();
        io_.run();
        open_ = false;
        return std::nullopt;
    }
    if (*result) {
        open_ = false;
        return std::nullopt;
    }
    return nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
}

std::optional<nlohmann::json> SocketClient::next_of(const std::string& type,
                                                    std::chrono::seconds limit) {
    // The limit applies to each frame anew, so skipped frames extend the total wait.
    while (auto frame = next(limit)) {
        if (frame->value("type", "") == type) return frame;
    }
    return std::nullopt;
}

void SocketClient::drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    open_ = false;
}

}  // namespace service_test
