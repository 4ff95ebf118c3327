/*
 * Wraps finished HTML in a response whose Content-Security-Policy lists who may frame it.
 */
#include "handlers/frame_policy.h"

#include "core/shell_origin.h"

namespace handlers {

server::Response frameable_html_reply(std::string body, const ServiceContext& context,
                                      unsigned status) {
    // Each origin brings its own leading space, so the list can follow "frame-ancestors" directly.
    // With no origins the bare directive matches nobody.
    std::string ancestors;
    for (const auto& origin : core::shell_origins()) ancestors += " " + origin;
    for (const auto& origin : context.client_origins) ancestors += " " + origin;
    server::Response response;
    response.status = status;
    response.content_type = "text/html; charset=utf-8";
    response.body = std::move(body);
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors" +
                                      ancestors);
    return response;
}

}  // namespace handlers
