/*
 * Sends one blocking HTTP/1.1 request over loopback and gathers the reply into a plain HttpResult.
 * The GET, JSON and form helpers only shape the body and content type, then go through
 * http_request, which connects, writes, reads the whole response and closes. Calls share no state,
 * so they can be made in any order. A transport failure surfaces as a Boost exception, while an
 * HTTP error status is an ordinary result for the caller to check.
 */
#include "http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/text.h"

namespace service_test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

nlohmann::json HttpResult::json() const {
    // The false argument turns parse exceptions off; a bad body then yields a discarded value,
    // swapped below for a plain null.
    auto value = nlohmann::json::parse(body, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

std::string HttpResult::header(const std::string& name) const {
    // Names were lowered when stored, so "Content-Type" finds "content-type". An absent header and
    // an empty one both read as "".
    const auto it = headers.find(core::ascii_lower(name));
    return it == headers.end() ? std::string() : it->second;
}

HttpResult http_request(unsigned short port, const std::string& method, const std::string& target,
                        const std::string& body, const std::string& content_type,
                        const std::map<std::string, std::string>& headers) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!content_type.empty()) request.set(http::field::content_type, content_type);
    // set replaces a field of the same name, so a caller's header wins over the Host and
    // Content-Type above.
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    request.keep_alive(false);
    // Must come after the body is assigned, as it derives Content-Length from it.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Beast limits a response body to 8 MB by default; a larger reply would end the read with an
    // error.
    parser.body_limit(256 * 1024 * 1024);
    http::read(stream, buffer, parser);
    HttpResult result;
    const auto& response = parser.get();
    result.status = response.result_int();
    for (const auto& field : response) {
        // A repeated header shows as its values joined, as a browser would read it.
        auto& value = result.headers[core::ascii_lower(std::string(field.name_string()))];
        // Values "a" and "b" become "a, b"; the first one gets no separator.
        value += (value.empty() ? "" : ", ") + std::string(field.value());
    }
    result.body = response.body();
    beast::error_code ignored;
    // The peer may have closed already, as keep-alive is off, so an error here means nothing.
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    return result;
}

HttpResult http_get(unsigned short port, const std::string& target,
                    const std::map<std::string, std::string>& headers) {
    return http_request(port, "GET", target, "", "", headers);
}

HttpResult post_json(unsigned short port, const std::string& target, const nlohmann::json& body,
                     const std::map<std::string, std::string>& headers) {
    return http_request(port, "POST", target, body.dump(), "application/json", headers);
}

std::string form_encode(const std::map<std::string, std::string>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        // Fields {a: 1, b: 2} become "a=1&b=2", the '&' going only between pairs.
        if (!text.empty()) text += '&';
        text += core::percent_encode(name) + "=" + core::percent_encode(value);
    }
    return text;
}

HttpResult post_form(unsigned short port, const std::string& target,
                     const std::map<std::string, std::string>& fields,
                     const std::map<std::string, std::string>& headers) {
    return http_request(port, "POST", target, form_encode(fields),
                        "application/x-www-form-urlencoded", headers);
}

}  // namespace service_test
