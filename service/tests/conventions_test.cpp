// How every call is answered: CORS, status codes, limits and malformed bodies.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

// Each test gets a fresh service on its own database, with one extra client origin configured. The
// directory has to be declared first because the service's initializer uses its path.
class Conventions : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db",
                           {"--no-demo", "--client-origin", "https://app.example.com"}};
    unsigned short port() const { return service.port(); }
};

TEST_F(Conventions, PreflightIsAnsweredForTheShellsAndConfiguredOriginsOnly) {
    // The origin has to match as a whole, so localhost is refused although it usually means the
    // same machine as 127.0.0.1. Port 18899 is accepted and 18900 is not. "null" is what browsers
    // send for opaque origins, such as sandboxed frames.
    const std::vector<std::pair<std::string, bool>> origins = {
        {"http://127.0.0.1:18888", true},
        {"http://127.0.0.1:18899", true},
        {"https://app.example.com", true},
        {"http://127.0.0.1:18900", false},
        {"http://localhost:18888", false},
        {"https://evil.example", false},
        {"null", false},
    };
    for (const auto& [origin, allowed] : origins) {
        const auto preflight =
            http_request(port(), "OPTIONS", "/new_allResults.php", "", "",
                         {{"Origin", origin},
                          {"Access-Control-Request-Method", "POST"},
                          {"Access-Control-Request-Headers", "content-type,x-session-token"}});
        // The status is the same for refused origins. It is the missing allow-origin header that
        // makes a browser block the call.
        EXPECT_EQ(preflight.status, 204u) << origin;
        EXPECT_EQ(preflight.header("access-control-allow-origin"), allowed ? origin : "") << origin;
        if (allowed) {
            EXPECT_EQ(preflight.header("access-control-allow-headers"),
                      "Content-Type, X-Session-Token");
            EXPECT_NE(preflight.header("access-control-allow-methods").find("POST"),
                      std::string::npos);
        }
        // The real request needs the header as well as the preflight, because the browser checks
        // it again before handing the answer to the page.
        const auto get = http_get(port(), "/news/get_notifications.php", {{"Origin", origin}});
        EXPECT_EQ(get.header("access-control-allow-origin"), allowed ? origin : "") << origin;
        EXPECT_TRUE(get.header("access-control-allow-credentials").empty());
        EXPECT_TRUE(get.header("access-control-expose-headers").empty());
    }
}

// Requests that cannot be routed or whose query cannot be decoded get a 4xx status. Calls that
// reach their handler and fail there answer 200 with success false. Broken escapes show the split:
// "%G1" in the query gives 400, "%zz" in a form body gives 200.
TEST_F(Conventions, TransportFailuresAndLogicalFailuresAreTold) {
    struct Case {
        const char* what;
        std::string method, target, body, type;
        unsigned status;
    };
    const std::vector<Case> cases = {
        {"unknown path", "GET", "/nothing.php", "", "", 404},
        {"unsupported method", "PUT", "/stock.php", "", "", 405},
        {"malformed JSON", "POST", "/new_allResults.php", "{\"action\":", "application/json", 200},
        {"JSON that is not an object", "POST", "/del_user.php", "[1,2,3]", "application/json", 200},
        {"broken form escape", "POST", "/h5_wxapi.php", "action=login&code=%zz",
         "application/x-www-form-urlencoded", 200},
        {"unknown action", "GET", "/h5_wxapi.php?action=drop_tables", "", "", 200},
        {"login by GET", "GET", "/h5_wxapi.php?action=login&code=abc", "", "", 200},
        {"bad query escape", "GET", "/stock.php?code=%G1", "", "", 400},
    };
    for (const auto& c : cases) {
        const auto answer = http_request(port(), c.method, c.target, c.body, c.type);
        EXPECT_EQ(answer.status, c.status) << c.what;
        const auto body = answer.json();
        EXPECT_TRUE(body.is_object()) << c.what << ": " << answer.body;
        // The default is true so that an answer without a success field fails the check and does
        // not pass as a reported failure.
        EXPECT_FALSE(body.value("success", true)) << c.what;
        EXPECT_FALSE(body.value("message", "").empty()) << c.what;
    }
}

TEST_F(Conventions, AnOversizedBodyIsRefusedWithoutReadingIt) {
    // The body is well-formed JSON of a little over 200 KiB, so its size is the only reason to
    // refuse it.
    const std::string body = "{\"openid\":\"" + std::string(200 * 1024, 'x') + "\"}";
    const auto answer = http_request(port(), "POST", "/del_user.php", body, "application/json");
    EXPECT_EQ(answer.status, 413u);
    EXPECT_FALSE(answer.json().value("success", true));
    // The service goes on answering.
    EXPECT_EQ(http_get(port(), "/marquee.php").status, 200u);
}

TEST_F(Conventions, ADroppedConnectionLeavesTheServiceServing) {
    namespace net = boost::asio;
    for (int i = 0; i < 5; ++i) {
        net::io_context io;
        net::ip::tcp::socket socket(io);
        socket.connect({net::ip::make_address("127.0.0.1"), port()});
        // The header promises 1000 bytes but only 16 follow before the socket closes, which leaves
        // the service waiting in the middle of a body. Five rounds show that one such loss does
        // not merely use up a spare.
        const std::string partial =
            "POST /new_allResults.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 1000\r\n\r\n{\"action\":\"save\"";
        net::write(socket, net::buffer(partial));
        socket.close();
    }
    EXPECT_EQ(http_get(port(), "/news/get_notifications.php").status, 200u);
}

// No token is sent with either call. The {icon} marker has to arrive unreplaced in the news line,
// next to an ext_data object.
TEST_F(Conventions, NoticesAndNewsLinesNeedNoLogin) {
    const auto notices = http_get(port(), "/news/get_notifications.php").json();
    ASSERT_TRUE(notices.is_array());
    ASSERT_GE(notices.size(), 2u);
    EXPECT_LT(notices[0]["id"].get<int>(), notices[1]["id"].get<int>()) << "oldest first";
    for (const char* field : {"id", "title", "summary", "content", "created_at", "important"}) {
        EXPECT_TRUE(notices[0].contains(field)) << field;
    }
    const auto marquee = http_get(port(), "/marquee.php").json();
    EXPECT_EQ(marquee["code"], 200);
    ASSERT_FALSE(marquee["data"].empty());
    EXPECT_TRUE(marquee["data"][0]["ext_data"].is_object());
    EXPECT_NE(marquee["data"][0]["content"].get<std::string>().find("{icon}"), std::string::npos);
}

// Framing is governed by the frame-ancestors policy alone. An X-Frame-Options header cannot list
// several origins, so it has to be absent. The space after 18888 in the search makes sure the
// whole port matches and that another source follows.
TEST_F(Conventions, InfoPagesMayBeFramedOnlyByTheClient) {
    for (const char* path : {"/about.html", "/legal/service.html", "/legal/privacy.html", "/legal/user.html"}) {
        const auto page = http_get(port(), path);
        EXPECT_EQ(page.status, 200u) << path;
        EXPECT_NE(page.body.find("<h1>"), std::string::npos) << path;
        EXPECT_EQ(page.headers.count("x-frame-options"), 0u) << path;
        EXPECT_NE(page.headers.at("content-security-policy").find("frame-ancestors http://127.0.0.1:18888 "),
                  std::string::npos)
            << path;
    }
}

// The call carries both the user's openid in the query and the session token in a header. Success
// here is code 0, unlike the news lines, which answer with code 200.
TEST_F(Conventions, SignStatusAnswersZeroPointsForTheSignedInUser) {
    const auto user = sign_up(port(), "points");
    const auto status = http_get(port(), "/signin/signin/getsignstatus.php?openid=" + user.openid,
                                 user.token_header());
    EXPECT_EQ(status.json()["code"], 0);
    EXPECT_EQ(status.json()["data"]["totalPoints"], 0);
}

// No request is sent first, so this checks that a service which has only just started also ends
// with status 0.
TEST_F(Conventions, SigtermEndsTheServiceCleanly) { EXPECT_EQ(service.stop(), 0); }

}  // namespace
}  // namespace service_test
