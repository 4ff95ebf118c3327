/*
 * Connects the HTTP session to the route handlers: read_target fills the request's path and query,
 * then dispatch runs the handler and turns its exceptions into replies.
 */
#include "server/dispatch.h"

#include <exception>

#include "core/log.h"
#include "store/store_error.h"

namespace server {

// "//runs/list?x=1" gives the path "runs/list" and the query x=1. On false the path may already be
// set, so the request must not be dispatched.
bool read_target(Request& request, std::string_view target) {
    const auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    while (path.starts_with('/')) path.remove_prefix(1);
    auto decoded = core::percent_decode(path, false);
    if (!decoded) return false;
    request.path = std::move(*decoded);
    if (question != std::string_view::npos) {
        auto query = core::parse_form(target.substr(question + 1));
        if (!query) return false;
        request.query = std::move(*query);
    }
    return true;
}

Response dispatch(const Route& route, const Request& request) {
    const Handler& handler = request.method == Method::get ? route.get : route.post;
    if (!handler) return transport_failure_reply(405, "不支持的请求方法");
    // A body that could not be read is answered here, so a handler never sees it.
    if (!request.body_error.empty()) return failure_reply(request.body_error);
    // StoreError is caught first so that a database failure answers 503, which invites a retry,
    // and not the general 500.
    try {
        return handler(request);
    } catch (const store::StoreError& error) {
        logs::error("store_failed", {{"path", request.path}, {"reason", error.what()}});
        return transport_failure_reply(503, "服务暂时不可用，请稍后再试");
    } catch (const std::exception& error) {
        logs::error("handler_failed", {{"path", request.path}, {"reason", error.what()}});
        return transport_failure_reply(500, "服务内部错误");
    } catch (...) {
        logs::error("handler_failed", {{"path", request.path}, {"reason", "unknown"}});
        return transport_failure_reply(500, "服务内部错误");
    }
}

}  // namespace server
