#include "loopback_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <string>

#include "page_bridge_script.h"
#include "request_handler.h"

namespace shell {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 64 * 1024;
constexpr std::size_t kIgnoredBodyLimit = 64 * 1024;  // only a save carries a real body

struct ServeContext {
    std::span<const AssetEntry> tree;
    const BridgeContext& bridge;
    std::string expected_host;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const ServeContext& context)
        : stream_(std::move(socket)), context_(context) {}

    void start() { read_head(); }

private:
    void read_head() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        // A declared length is checked against this when the head completes.
        parser_->body_limit(kMaxSaveBytes);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->on_head(ec);
                                });
    }

    void on_head(beast::error_code ec) {
        const bool too_long = ec == http::error::body_limit;
        if (ec && !too_long) return close();
        const auto& head = parser_->get();
        const bool save = wants_body(std::string_view(head.target().data(), head.target().size()));
        // Never read a body that could not be saved whole, nor a large one that is ignored anyway.
        if (save && too_long) return send({200, kTextPlain, false, kCancel}, false);
        const auto length = parser_->content_length();
        if (!save && (too_long || (length && *length > kIgnoredBodyLimit))) return answer(false);
        if (!save) parser_->body_limit(kIgnoredBodyLimit);  // for chunked bodies
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this(), save](beast::error_code ec, std::size_t) {
                             self->on_body(ec, save);
                         });
    }

    void on_body(beast::error_code ec, bool save) {
        if (ec == http::error::body_limit) {
            if (save) return send({200, kTextPlain, false, kCancel}, false);
            return answer(false);
        }
        if (ec) return close();
        answer(parser_->get().keep_alive());
    }

    void answer(bool keep_alive) {
        const auto& req = parser_->get();
        const auto field = [&](auto name) {
            const auto value = req[name];
            return std::string_view(value.data(), value.size());
        };
        const Request request{std::string_view(req.target().data(), req.target().size()),
                              field(http::field::host), field(kBridgeTokenHeader), req.body()};
        send(answer_request(request, context_.tree, context_.bridge, context_.expected_host),
             keep_alive);
    }

    void send(const Answer& answer, bool keep_alive) {
        response_ = {};
        response_.result(answer.status);
        response_.version(11);
        if (!answer.content_type.empty())
            response_.set(http::field::content_type,
                          beast::string_view(answer.content_type.data(), answer.content_type.size()));
        if (answer.no_store) response_.set(http::field::cache_control, "no-store");
        response_.body() = beast::span<const char>(answer.body.data(), answer.body.size());
        response_.keep_alive(keep_alive);
        response_.prepare_payload();
        http::async_write(stream_, response_,
                          [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                              if (ec || !keep_alive) return self->close();
                              self->read_head();
                          });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::span_body<const char>> response_;
    const ServeContext& context_;
};

}  // namespace

struct LoopbackServer::State {
    State(std::span<const AssetEntry> tree, const BridgeContext& bridge)
        : context{tree, bridge, {}}, acceptor(io) {}

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted) return;
            if (!ec) {
                // Small answers must not wait for a delayed ACK.
                socket.set_option(tcp::no_delay(true), ec);
                std::make_shared<Session>(std::move(socket), context)->start();
            }
            accept();
        });
    }

    ServeContext context;
    net::io_context io{1};
    tcp::acceptor acceptor;
};

LoopbackServer::LoopbackServer(std::span<const AssetEntry> tree, const BridgeContext& bridge)
    : state_(std::make_unique<State>(tree, bridge)) {}

LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::listen(std::uint16_t port) {
    beast::error_code ec;
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return false;
    state_->context.expected_host = "127.0.0.1:" + std::to_string(this->port());
    state_->accept();
    return true;
}

std::uint16_t LoopbackServer::port() const {
    beast::error_code ec;
    const auto endpoint = state_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void LoopbackServer::run() { state_->io.run(); }

void LoopbackServer::stop() { state_->io.stop(); }

}  // namespace shell
