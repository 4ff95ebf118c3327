/*
 * Serializes the status line and header fields of a Response into the caller's buffer, up to and
 * including the blank line; the body itself is not added.
 */
#include "server/response_head.h"

#include <boost/beast/http/status.hpp>

namespace server {

namespace {

void add_field(std::string& head, std::string_view name, std::string_view value) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
}

// Informational answers, 204 and 304 carry no body and no length.
bool has_no_body(unsigned status) { return status < 200 || status == 204 || status == 304; }

}  // namespace

void write_head(std::string& head, const Response& response, bool keep_alive) {
    namespace http = boost::beast::http;
    head.clear();
    head += "HTTP/1.1 ";
    head += std::to_string(response.status);
    head += ' ';
    const auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
    head.append(reason.data(), reason.size());
    head += "\r\n";
    add_field(head, "Server", "chengyue-service");
    if (!response.content_type.empty()) add_field(head, "Content-Type", response.content_type);
    add_field(head, "Cache-Control", "no-store");
    // The answer's own headers are appended, not merged, so one named like a fixed field would
    // appear twice.
    for (const auto& [name, value] : response.headers) add_field(head, name, value);
    // HTTP/1.1 connections stay open by default, so only closing has to be announced.
    if (!keep_alive) add_field(head, "Connection", "close");
    if (!has_no_body(response.status)) {
        // An empty body still gets a length of 0, since a client on an open connection could not
        // otherwise tell where the answer ends.
        add_field(head, "Content-Length", std::to_string(response.body.view().size()));
    }
    head += "\r\n";
}

}  // namespace server
