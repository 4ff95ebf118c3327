/*
 * Serves the asset tree and the bridge over HTTP from one io_context. State waits for connections
 * and admits them through a connection table; a Session then alternates between reading a request
 * and writing its answer until an error, a timeout or a request without keep-alive ends it.
 * Sessions share one ServeContext by reference. listen() must succeed before run(), because it
 * queues the first wait that gives the loop work.
 */
#include "loopback_server.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "accept_failures.h"
#include "listener_socket.h"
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

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// The bridge is held by reference and must outlive the server. expected_host stays empty until
// listen() knows the port.
struct ServeContext {
    std::span<const AssetEntry> tree;
    const BridgeContext& bridge;
    std::string expected_host;
    ServerLimits limits;
    netlimits::ConnectionTable table;
};

// Kept alive by the handler of its pending operation, which holds a shared_ptr; when no new
// operation is started, the session is destroyed. Only one read or write is pending at a time, so
// the members need no locking on the single loop thread.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, ServeContext& context)
        : stream_(std::move(socket)), context_(context) {}
    ~Session() {
        // A refused session never got an id and has nothing to remove.
        if (id_) context_.table.remove(*id_);
    }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // session.
    void start(netlimits::ConnectionTable::Id id) {
        id_ = id;
        read_head();
    }

    // May run twice: closing cancels the pending operation, whose handler then arrives with an
    // error and calls this again. Errors from the already closed socket are therefore ignored.
    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

  private:
    void read_head() {
        context_.table.waiting(*id_);
        // A parser handles one message, so each request gets a new one. buffer_ is kept, as it may
        // already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        // A declared length is checked against this when the head completes.
        parser_->body_limit(kMaxSaveBytes);
        // On a kept-alive connection this deadline also covers the idle time before the next
        // request.
        stream_.expires_after(context_.limits.head_timeout);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
    }

    void on_head(beast::error_code ec) {
        // A declared length over the limit fails only after the fields are parsed, so the request
        // can still be answered.
        const bool too_long = ec == http::error::body_limit;
        if (ec && !too_long) return close();
        context_.table.working(*id_);
        // Decided on the head alone: a body is read only for a save this run's page posted.
        const bool save = wants_body(request(), context_.bridge, context_.expected_host);
        // Never read a body that could not be saved whole, nor a large one that is ignored anyway.
        if (save && too_long) return send({200, kTextPlain, false, kCancel}, false);
        // A declared 70000 bytes on an ordinary request exceeds 65536 and is answered unread. The
        // connection then has to close, or the leftover body would be parsed as the next request.
        // A chunked body has no declared length and goes on to the read.
        const auto length = parser_->content_length();
        if (!save && (too_long || (length && *length > kIgnoredBodyLimit))) return answer(false);
        if (!save) parser_->body_limit(kIgnoredBodyLimit);  // for chunked bodies
        stream_.expires_after(context_.limits.transfer_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this(), save](beast::error_code ec, std::size_t) {
                             self->on_body(ec, save);
                         });
    }

    void on_body(beast::error_code ec, bool save) {
        // A chunked body reveals its size only while it is read, so the limit can still be hit
        // here.
        if (ec == http::error::body_limit) {
            if (save) return send({200, kTextPlain, false, kCancel}, false);
            return answer(false);
        }
        if (ec) return close();
        answer(parser_->get().keep_alive());
    }

    // The views point into parser_ and last until read_head replaces it. Before the body is read,
    // body() is empty.
    Request request() const {
        const auto& req = parser_->get();
        return {view(req.target()), view(req[http::field::host]), view(req[kBridgeTokenHeader]),
                req.body(), view(req.method_string())};
    }

    void answer(bool keep_alive) {
        send(answer_request(request(), context_.tree, context_.bridge, context_.expected_host),
             keep_alive);
    }

    void send(const Answer& answer, bool keep_alive) {
        // The response is a member because async_write uses it until its handler runs.
        response_ = {};
        response_.result(answer.status);
        response_.version(11);
        if (!answer.content_type.empty())
            response_.set(
                http::field::content_type,
                beast::string_view(answer.content_type.data(), answer.content_type.size()));
        if (answer.no_store) response_.set(http::field::cache_control, "no-store");
        // span_body does not copy, so the answer's bytes must stay valid until the write
        // completes.
        response_.body() = beast::span<const char>(answer.body.data(), answer.body.size());
        response_.keep_alive(keep_alive);
        // Sets Content-Length, by which the client finds the end of the answer on a kept-alive
        // connection.
        response_.prepare_payload();
        stream_.expires_after(context_.limits.transfer_timeout);
        http::async_write(
            stream_, response_,
            [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                if (ec || !keep_alive) return self->close();
                // The next request is read only after this answer is written, so pipelined
                // requests are answered in order.
                self->read_head();
            });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::span_body<const char>> response_;
    ServeContext& context_;
    std::optional<netlimits::ConnectionTable::Id> id_;
};

}  // namespace

void report_to_stderr(std::string_view line) {
    std::cerr << "loopback server: " << line << std::endl;
}

struct LoopbackServer::State {
    State(std::span<const AssetEntry> tree, const BridgeContext& bridge, ServerLimits limits,
          ServerReport report)
        : context{tree, bridge, {}, limits, {limits.connections_per_address, limits.connections}},
          report(std::move(report)) {}

    // Waits for readiness only and leaves the accept to accept_connection. Each outcome but a
    // cancelled wait leads to another wait, directly or through the retry timer.
    void accept() {
        acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code ec) {
            if (ec == net::error::operation_aborted) return;
            tcp::socket socket(io);
            if (!ec) ec = accept_connection(acceptor, socket);
            // The connection seen by the wait can be gone by now, which is no failure.
            if (ec == net::error::would_block) return accept();
            if (ec) return retry_later(ec);
            failures.succeeded();
            serve(std::move(socket));
            accept();
        });
    }

    // Out of descriptors the same connection fails again at once: wait instead of spinning.
    void retry_later(const beast::error_code& ec) {
        const auto step = failures.failed(netlimits::AcceptFailures::Clock::now());
        // An empty report means that this failure is only counted, not logged.
        if (step.report)
            report("accept failed: " + ec.message() + " (" + std::to_string(*step.report) +
                   " times since the last report)");
        retry.expires_after(step.wait);
        retry.async_wait([this](beast::error_code ec) {
            if (!ec) accept();
        });
    }

    void serve(tcp::socket socket) {
        beast::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        // The peer may already have disconnected; the socket then closes as it goes out of scope.
        if (ec) return;
        // Small answers must not wait for a delayed ACK.
        socket.set_option(tcp::no_delay(true), ec);
        // Created before admission because the table needs a way to close it. The callback holds a
        // weak_ptr, since a strong one would keep the session alive and its destructor would never
        // remove the entry.
        auto session = std::make_shared<Session>(std::move(socket), context);
        const auto id = context.table.admit(peer.address().to_string(),
                                            [weak = std::weak_ptr<Session>(session)] {
                                                if (auto s = weak.lock()) s->close();
                                            });
        if (id) session->start(*id);  // a refused connection closes with its session
    }

    ServeContext context;  // outlives the sessions that the io_context holds
    // Declared before the acceptor and the timer, which must be destroyed before the io_context
    // they use.
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    net::steady_timer retry{io};
    netlimits::AcceptFailures failures;
    ServerReport report;
};

LoopbackServer::LoopbackServer(std::span<const AssetEntry> tree, const BridgeContext& bridge,
                               ServerLimits limits, ServerReport report)
    : state_(std::make_unique<State>(tree, bridge, limits, std::move(report))) {}

// Defined here, where State is complete, as unique_ptr needs for deletion.
LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::listen(std::uint16_t port) {
    // A set error code converts to true, so this branch is the failure.
    if (listen_loopback(state_->acceptor, port)) return false;
    // Read back from the socket because a requested port of 0 is replaced by the system's choice.
    state_->context.expected_host = "127.0.0.1:" + std::to_string(this->port());
    state_->accept();
    return true;
}

// Gives 0 while the acceptor has no open socket.
std::uint16_t LoopbackServer::port() const {
    beast::error_code ec;
    const auto endpoint = state_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

// Blocks the calling thread; the pending accept wait or retry timer keeps it running until stop().
void LoopbackServer::run() { state_->io.run(); }

// Can be called from another thread. Pending handlers are not run but dropped with the io_context,
// which releases their sessions.
void LoopbackServer::stop() { state_->io.stop(); }

std::size_t connection_capacity(std::size_t descriptor_limit) {
    // A limit of 1024 descriptors gives 512 connections; a limit of 10 gives the minimum of 8.
    return std::max<std::size_t>(descriptor_limit / 2, 8);
}

}  // namespace shell
