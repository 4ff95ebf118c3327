/*
 * Builds Response values for JSON, HTML, redirects and failures. The JSON builders serialize
 * through to_json_text and keep the default content type, while json_text_reply takes text that is
 * already serialized. The HTML and redirect builders set their own type and headers. Failure
 * bodies use ordered_json, so their keys go out in the order they are added here.
 */
#include "server/response.h"

namespace server {

std::string to_json_text(const nlohmann::json& value) {
    // Indent -1 gives compact text, and false leaves non-ASCII characters as UTF-8 instead of
    // escaping them. The replace handler puts U+FFFD for invalid bytes, where the default handler
    // would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Response json_reply(const nlohmann::json& body, unsigned status) {
    Response response;
    response.status = status;
    response.body = to_json_text(body);
    return response;
}

Response json_reply(const nlohmann::ordered_json& body, unsigned status) {
    Response response;
    response.status = status;
    response.body = to_json_text(body);
    return response;
}

// A Body made from a shared string is passed on without copying its bytes.
Response json_text_reply(Body body) {
    Response response;
    response.body = std::move(body);
    return response;
}

Response failure_reply(std::string_view message) {
    nlohmann::ordered_json body;
    body["success"] = false;
    body["code"] = 1;
    body["status"] = "error";
    body["message"] = message;
    body["msg"] = message;
    return json_reply(body);
}

Response session_refused_reply() {
    nlohmann::ordered_json body;
    body["success"] = false;
    body["code"] = 401;
    body["message"] = "登录已过期，请重新登录";
    return json_reply(body, 401);
}

Response html_reply(std::string body, unsigned status) {
    Response response;
    response.status = status;
    response.content_type = "text/html; charset=utf-8";
    response.body = std::move(body);
    // The login page must never be framed by another site.
    response.headers.emplace_back("X-Frame-Options", "DENY");
    // Inline styles work under this policy, but scripts, images and fonts do not load; a page that
    // needs them must have the policy widened here.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'unsafe-inline'; "
                                  "frame-ancestors 'none'");
    return response;
}

Response redirect_reply(std::string location) {
    Response response;
    // 303 makes the client fetch the location with GET, even after a POST.
    response.status = 303;
    response.content_type = "text/plain; charset=utf-8";
    response.headers.emplace_back("Location", std::move(location));
    return response;
}

Response transport_failure_reply(unsigned status, std::string_view message) {
    nlohmann::ordered_json body;
    body["success"] = false;
    // The body repeats the HTTP status, so a 413 appears in both places.
    body["code"] = status;
    body["status"] = "error";
    body["message"] = message;
    return json_reply(body, status);
}

}  // namespace server
