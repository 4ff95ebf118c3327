// Outside JSON is read with limits: deep nesting and floods of tiny values are refused clearly.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

#include "core/json_input.h"
#include "handlers/record_book.h"
#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

std::string nested(int depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

std::string empty_objects(std::size_t count) {
    std::string text = "{\"x\":[";
    for (std::size_t i = 0; i < count; ++i) text += i ? ",{}" : "{}";
    return text + "]}";
}

TEST(JsonLimits, NestingAndSizeDecideWhatIsRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: parsed
    };
    const std::vector<Case> cases = {
        {"32 levels", nested(32), ""},
        {"33 levels", nested(33), std::string(core::kJsonTooDeep)},
        {"60,000 levels", nested(60000), std::string(core::kJsonTooDeep)},
        {"deep objects",
         [] {
             std::string text;
             for (int i = 0; i < 40; ++i) text += "{\"a\":";
             return text + "1" + std::string(40, '}');
         }(),
         std::string(core::kJsonTooDeep)},
        {"brackets inside a string", "[\"" + std::string(100, '[') + "\"]", ""},
        {"many values", empty_objects(core::kMostJsonValues + 1), std::string(core::kJsonTooLarge)},
        {"broken text", "{\"a\":", "not JSON"},
    };
    for (const auto& c : cases) {
        const auto parsed = core::parse_json<json>(c.text, "not JSON");
        if (c.error.empty()) {
            EXPECT_TRUE(parsed) << c.what << ": " << (parsed ? "" : parsed.error());
        } else {
            ASSERT_FALSE(parsed) << c.what;
            EXPECT_EQ(parsed.error(), c.error) << c.what;
        }
    }
}

TEST(JsonLimits, TheRecordBookIsReadRecordByRecordWithinTheSameLimits) {
    const auto rows = handlers::book_rows(
        R"({"20240105":[{"session_id":"1-a","t":[{"p":1}]},{"session_id":"2-b"}],)"
        R"("20240106":{"session_id":"3-c","o":{"k":2}}})",
        "me");
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].record, R"({"session_id":"1-a","t":[{"p":1}]})");
    EXPECT_EQ((*rows)[2].date_key, "20240106");
    EXPECT_EQ((*rows)[2].record, R"({"session_id":"3-c","o":{"k":2}})");

    const std::vector<std::pair<std::string, std::string>> refused = {
        {R"({"20240105":[{"t":)" + nested(60000) + "}]}", std::string(core::kJsonTooDeep)},
        {R"({"20240105":[{},5]})", "训练记录格式不正确"},
        {R"({"20240105":[{}],"20240106":5})", "训练记录格式不正确"},
        {R"({"20240105":[[]]})", "训练记录格式不正确"},
        {"[{}]", "记录本格式不正确"},
        {R"({"20240105":[{}],)", "记录本格式不正确"},
    };
    for (const auto& [text, error] : refused) {
        const auto result = handlers::book_rows(text, "me");
        ASSERT_FALSE(result) << text.substr(0, 60);
        EXPECT_EQ(result.error(), error) << text.substr(0, 60);
    }
}

class RequestLimits : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db"};
    unsigned short port() const { return service.port(); }
};

TEST_F(RequestLimits, DeeplyNestedJsonIsRefusedAndTheServiceLivesOn) {
    const auto user = sign_up(port(), "nester");
    const std::string deep_record =
        R"({"session_id":"1700000000-abcde","x":)" + nested(60000) + "}";
    const std::vector<std::pair<const char*, json>> bodies = {
        {"append", {{"action", "append"}, {"result", deep_record}}},
        {"save", {{"action", "save"}, {"allResults", R"({"20240105":[)" + deep_record + "]}"}}},
    };
    for (const auto& [what, body] : bodies) {
        json call = body;
        call["openid"] = user.openid;
        const auto answer = post_json(port(), "/new_allResults.php", call, user.token_header());
        EXPECT_EQ(answer.status, 200u) << what;
        EXPECT_EQ(answer.json()["message"], core::kJsonTooDeep) << what;
    }
    const auto deep_body = http_request(port(), "POST", "/del_user.php",
                                        R"({"openid":)" + nested(20000, "\"x\"") + "}",
                                        "application/json", user.token_header());
    EXPECT_EQ(deep_body.json()["message"], core::kJsonTooDeep);
    const auto book = post_json(port(), "/new_allResults.php",
                                {{"action", "read"}, {"openid", user.openid}}, user.token_header());
    EXPECT_EQ(book.json()["allResults"], "{}");
}

// Sends a head that announces a large body, without the body, and reads what comes back.
HttpResult announce_large_body(unsigned short port, const std::string& token) {
    namespace net = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    std::string head =
        "POST /new_allResults.php HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: 4000000\r\n";
    if (!token.empty()) head += "X-Session-Token: " + token + "\r\n";
    head += "\r\n";
    net::write(stream.socket(), net::buffer(head));
    // A service that waits for the body would never answer; this bounds the wait.
    stream.expires_after(std::chrono::seconds(20));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(stream, buffer, response, ec);
    HttpResult result;
    if (ec) return result;
    result.status = response.result_int();
    result.body = response.body();
    return result;
}

TEST_F(RequestLimits, ALargeBodyIsReadOnlyForALiveSession) {
    for (const std::string token : {"", "made-up-token"}) {
        const auto answer = announce_large_body(port(), token);
        EXPECT_EQ(answer.status, 401u) << "token '" << token << "'";
        EXPECT_EQ(answer.json().value("code", 0), 401);
    }
    // A signed-in client's large book is read, and one past the route's limit is not.
    const auto user = sign_up(port(), "bookkeeper");
    std::string book = R"({"20240105":[)";
    for (int i = 0; i < 3000; ++i) {
        if (i) book += ',';
        book += R"({"session_id":")" + std::to_string(1700000000 + i) +
                R"(-abcde","stockName":"平安银行","transactions":[)" + std::string(1200, ' ') +
                "]}";
    }
    book += "]}";
    const auto saved = post_json(
        port(), "/new_allResults.php",
        {{"action", "save"}, {"openid", user.openid}, {"allResults", book}}, user.token_header());
    EXPECT_EQ(saved.json().value("status", ""), "success") << saved.body.substr(0, 200);
    const auto oversized = post_json(
        port(), "/new_allResults.php",
        {{"action", "save"}, {"openid", user.openid}, {"allResults", std::string(9 << 20, ' ')}},
        user.token_header());
    EXPECT_EQ(oversized.status, 413u);
}

}  // namespace
}  // namespace service_test
