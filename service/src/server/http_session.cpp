/*
 * Drives one connection as a chain of asynchronous steps: read_head, on_head, on_body, answer,
 * respond, send and on_written, which goes back to read_head or closes. Each pending step holds a
 * shared_ptr to the session, so the session lives as long as something is outstanding. Slow posts
 * run their handler on another executor and post the result back to the stream's. Refusals made in
 * on_head and upgrade go straight to send and so skip the request log in respond.
 */
#include "server/http_session.h"

#include <malloc.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>

#include "core/log.h"
#include "server/dispatch.h"
#include "server/response_head.h"

namespace server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kGetBodyLimit = 4 * 1024;
constexpr std::size_t kLargestBodyLimit = 64 * 1024 * 1024;
constexpr auto kReadTimeout = std::chrono::seconds(60);
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kTrimAfterBody = 1024 * 1024;

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// The path stays percent-encoded here, for the route lookup; read_target decodes it later for the
// handler.
std::string_view route_path(std::string_view target) {
    std::string_view path = target.substr(0, target.find('?'));
    while (path.starts_with('/')) path.remove_prefix(1);
    return path;
}

Method method_of(http::verb verb) {
    switch (verb) {
        case http::verb::get:
            return Method::get;
        case http::verb::post:
            return Method::post;
        case http::verb::options:
            return Method::options;
        default:
            return Method::other;
    }
}

// "0.052": three decimals by integer arithmetic, as this runs for every request.
std::string milliseconds_since(std::chrono::steady_clock::time_point started) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    // For 52 microseconds, 1000 + 52 gives "1052"; its first digit becomes the point, ".052", and
    // the whole milliseconds, "0", go in front. Adding 1000 is what keeps the leading zeros.
    std::string fraction = std::to_string(1000 + micros % 1000);
    fraction[0] = '.';
    return std::to_string(micros / 1000) + fraction;
}

}  // namespace

void SessionRegistry::add(const std::shared_ptr<HttpSession>& session) {
    std::lock_guard lock(mutex_);
    // Sessions do not deregister themselves; dropping the dead entries on each add keeps the list
    // from growing with every connection ever made.
    std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    sessions_.push_back(session);
}

void SessionRegistry::close_idle_sessions() {
    // The lock is held across the loop, which stays short because close_if_idle only posts its
    // work to each session's executor.
    std::lock_guard lock(mutex_);
    for (const auto& weak : sessions_) {
        if (auto session = weak.lock()) session->close_if_idle();
    }
}

std::size_t SessionRegistry::live_sessions() {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
    return sessions_.size();
}

HttpSession::HttpSession(net::ip::tcp::socket&& socket, const ServerContext& context)
    : stream_(std::move(socket)), context_(context) {}

// The session must already be owned by a shared_ptr, and the slot must not be null, as read_head
// uses both. If the peer has already gone, the address lookup fails quietly and the default
// address is stored.
void HttpSession::start(std::unique_ptr<netlimits::ConnectionSlot> slot) {
    slot_ = std::move(slot);
    beast::error_code ignored;
    peer_address_ = stream_.socket().remote_endpoint(ignored).address().to_string();
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_head(); });
}

void HttpSession::close_if_idle() {
    if (upgraded_) return;
    // busy_ changes on the stream's executor, so the test is made there and not on the caller's
    // thread. A session in the middle of a request is left alone; it closes after its answer once
    // stopping is set.
    net::post(stream_.get_executor(), [self = shared_from_this()] {
        if (!self->busy_ && !self->upgraded_) self->close();
    });
}

void HttpSession::read_head() {
    // Marked idle before the stop flag is read: if a shutdown sets the flag and then closes idle
    // sessions, a session arriving here is caught by one or the other.
    busy_ = false;
    slot_->waiting();
    if (context_.stopping) return close();
    // A parser serves one message, so each request gets a new one. buffer_ is kept, because it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The parser weighs a declared length against this while reading the head; the route's own
    // limit is applied once the route is known.
    parser_->body_limit(kLargestBodyLimit);
    // Set once and not renewed before the body is read: the idle wait, the head and the body share
    // these 60 seconds.
    stream_.expires_after(kReadTimeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
}

void HttpSession::on_head(beast::error_code ec) {
    if (ec == http::error::body_limit)
        return send(transport_failure_reply(413, "请求内容过大"), false);
    // A client that left, a timeout and a malformed head all end here without an answer.
    if (ec) return close();
    busy_ = true;
    slot_->working();
    const auto& head = parser_->get();
    // Stored before the checks below, since send needs it to decorate refusals as well.
    origin_ = std::string(view(head[http::field::origin]));
    if (!context_.router.host_is_served(view(head[http::field::host]))) {
        return send(transport_failure_reply(421, "请求的主机名不被接受"), false);
    }
    // An unread body would be taken for the next request's head, so early answers keep the
    // connection only when there is none.
    const bool has_body = parser_->content_length().value_or(0) > 0 || parser_->chunked();
    if (head.method() == http::verb::options) {
        return send(context_.cors.preflight(origin_), !has_body && head.keep_alive());
    }
    if (beast::websocket::is_upgrade(head)) return upgrade();
    route_ = context_.router.find(route_path(view(head.target())));
    if (!route_) {
        return send(transport_failure_reply(404, "未知的接口"), !has_body && head.keep_alive());
    }
    const std::size_t limit =
        head.method() == http::verb::post ? route_->body_limit : kGetBodyLimit;
    if (parser_->content_length() && *parser_->content_length() > limit) {
        return send(transport_failure_reply(413, "请求内容过大"), false);
    }
    // A chunked body declares no length, so it counts as large.
    const bool large_body =
        parser_->chunked() || parser_->content_length().value_or(0) > kOpenBodyLimit;
    // Checked before the body is read, so that no memory goes to a large upload without a live
    // session. Routes whose limit is within kOpenBodyLimit skip this check.
    if (limit > kOpenBodyLimit && large_body &&
        !context_.router.token_is_live(view(head["X-Session-Token"]))) {
        return send(session_refused_reply(), false);
    }
    // Replaces the wide limit set in read_head. For a chunked body this is where the route's limit
    // takes effect: passing it while reading ends in on_body with 413.
    parser_->body_limit(limit);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
}

// Only the shell's and the configured client origins may open a socket (a page elsewhere could
// otherwise ride on the user's token); programs that send no Origin still need a token.
void HttpSession::upgrade() {
    const auto& head = parser_->get();
    const auto* handler = context_.router.find_upgrade(route_path(view(head.target())));
    if (!handler) return send(transport_failure_reply(404, "未知的接口"), false);
    if (!origin_.empty() && !context_.cors.allows(origin_)) {
        return send(transport_failure_reply(403, "来源不被接受"), false);
    }
    if (parser_->content_length().value_or(0) > 0 || parser_->chunked()) {
        return send(transport_failure_reply(400, "请求无效"), false);
    }
    Request request;
    request.method = Method::get;
    request.origin = origin_;
    request.host = std::string(view(head[http::field::host]));
    request.peer_address = peer_address_;
    if (!read_target(request, view(head.target()))) {
        return send(transport_failure_reply(400, "请求地址无效"), false);
    }
    request.fields = Fields::from_map(std::move(request.query));
    auto decision = (*handler)(request);
    if (decision.refusal) return send(std::move(*decision.refusal), false);
    // Set before the stream is moved away, so that close and close_if_idle no longer touch it. No
    // further step is started here, and the session goes once its last reference does.
    upgraded_ = true;
    decision.take(Upgrade{std::move(stream_), parser_->release(), std::move(slot_)});
}

void HttpSession::on_body(beast::error_code ec) {
    if (ec == http::error::body_limit)
        return send(transport_failure_reply(413, "请求内容过大"), false);
    if (ec) {
        logs::warn("request_unread", {{"reason", ec.message()}});
        return close();
    }
    answer();
}

void HttpSession::answer() {
    const auto started = std::chrono::steady_clock::now();
    const auto& message = parser_->get();
    // Shared, because a slow post needs the request to outlive this call.
    auto request = std::make_shared<Request>();
    request->method = method_of(message.method());
    request->origin = origin_;
    request->host = std::string(view(message[http::field::host]));
    request->session_token = std::string(view(message["X-Session-Token"]));
    request->peer_address = peer_address_;
    if (!read_target(*request, view(message.target()))) {
        return respond(started, *request, transport_failure_reply(400, "请求地址无效"));
    }
    if (request->method == Method::post) {
        read_body(*request, view(message[http::field::content_type]), message.body());
    } else {
        request->fields = Fields::from_map(std::move(request->query));
    }
    if (request->method == Method::post && route_->post_is_slow) {
        // No read is started while the handler runs, so parser_ and route_ stay as they are until
        // respond, and busy_ stays true, which keeps close_idle_sessions from closing the
        // connection. The answer is posted back because the stream must be used from its own
        // executor.
        net::post(context_.router.slow_work(), [self = shared_from_this(), request, started] {
            auto response = std::make_shared<Response>(dispatch(*self->route_, *request));
            net::post(self->stream_.get_executor(), [self, request, started, response] {
                self->respond(started, *request, std::move(*response));
            });
        });
        return;
    }
    respond(started, *request, dispatch(*route_, *request));
}

void HttpSession::respond(std::chrono::steady_clock::time_point started, const Request& request,
                          Response response) {
    // The parser still holds the request here; on_written releases it, so the method and
    // keep-alive wish must be read before send.
    const auto& message = parser_->get();
    logs::info("request", {{"method", std::string(view(message.method_string()))},
                           {"path", request.path},
                           {"status", std::to_string(response.status)},
                           {"ms", milliseconds_since(started)}});
    send(std::move(response), message.keep_alive());
}

void HttpSession::send(Response response, bool keep_alive) {
    context_.cors.decorate(response, origin_);
    // During a shutdown even a client that asked to keep the connection gets its answer and is
    // then closed.
    const bool keep = keep_alive && !context_.stopping;
    write_head(head_, response, keep);
    // async_write keeps only pointers, so head_ and body_ must live in the session until
    // on_written. The head is built first, while the response still has its body, and the view is
    // taken after the move so that it points into the member.
    body_ = std::move(response.body);
    const auto body = body_.view();
    const std::array<net::const_buffer, 2> buffers{net::buffer(head_),
                                                   net::buffer(body.data(), body.size())};
    net::async_write(stream_, buffers,
                     [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
                         self->on_written(ec, keep);
                     });
}

void HttpSession::on_written(beast::error_code ec, bool keep_alive) {
    body_ = {};
    // Done before the next read, so that a connection waiting for its next request holds no old
    // body.
    release_request();
    if (ec) return close();
    if (!keep_alive) return linger_close();
    read_head();
}

// The allocator keeps what a large body and its parse freed; hand it back to the system.
void HttpSession::release_request() {
    // The size must be read before the parser is reset. Trimming costs time, so it is kept for
    // bodies above 1 MiB.
    const bool large = parser_ && parser_->get().body().size() > kTrimAfterBody;
    parser_.reset();
    if (large) malloc_trim(0);
}

// Closing with unread request bytes would reset the connection and could destroy the answer
// before the client reads it: stop sending, drain briefly, then close.
void HttpSession::linger_close() {
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    // Not renewed in drain, so a client that keeps sending is cut off after two seconds.
    stream_.expires_after(kLingerTime);
    drain();
}

void HttpSession::drain() {
    // The bytes are thrown away; the loop ends on the client's close or on the timeout, both of
    // which arrive as an error.
    stream_.async_read_some(net::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec) return self->close();
                                self->drain();
                            });
}

void HttpSession::close() {
    if (upgraded_) return;
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
}

}  // namespace server
