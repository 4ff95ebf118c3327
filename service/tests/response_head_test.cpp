// The status line and header fields written before every answer's body.
#include <gtest/gtest.h>

#include "server/response_head.h"

namespace service_test {
namespace {

TEST(ResponseHead, CarriesTheLengthTheFieldsAndCloseOnlyWhenTheConnectionEnds) {
    server::Response ok;
    // Twelve bytes of body must show up as a Content-Length of 12.
    ok.body = std::string(12, 'x');
    ok.headers.emplace_back("Vary", "Origin");
    server::Response preflight;
    preflight.status = 204;
    // An empty content type drops the whole header line. A 204 has no body and HTTP forbids a
    // Content-Length on it, so that line is missing as well.
    preflight.content_type.clear();
    server::Response refused = server::transport_failure_reply(421, "x");
    // An emptied body on another status still states its length, as 0.
    refused.body = "";

    struct Case {
        // Only a reference is kept, so the three responses above must outlive the list of cases.
        const server::Response& response;
        bool keep_alive;
        std::string head;
    };
    const std::vector<Case> cases = {
        {ok, true,
         "HTTP/1.1 200 OK\r\nServer: chengyue-service\r\n"
         "Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Vary: Origin\r\nContent-Length: 12\r\n\r\n"},
        {preflight, true,
         "HTTP/1.1 204 No Content\r\nServer: chengyue-service\r\nCache-Control: no-store\r\n\r\n"},
        {refused, false,
         "HTTP/1.1 421 Misdirected Request\r\nServer: chengyue-service\r\n"
         "Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Connection: close\r\nContent-Length: 0\r\n\r\n"},
    };
    // One string serves all the cases, so write_head must replace what it finds there; appending
    // would leave this text in front of the first head.
    std::string head = "left from the answer before";
    for (const auto& c : cases) {
        server::write_head(head, c.response, c.keep_alive);
        EXPECT_EQ(head, c.head);
    }
}

}  // namespace
}  // namespace service_test
