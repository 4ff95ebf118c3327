// The server over real loopback connections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "fake_dialogs.h"
#include "page_bridge_script.h"
#include "server_fixture.h"

namespace shell {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using testing::kToken;
using testing::Server;
using Client = Server::Client;

// A dialog that stays open until the test lets it close.
class HeldDialog final : public SaveDialogHost {
public:
    // Set this before the server can call the dialog: ask_save_path reads it on whichever thread
    // runs the save.
    std::filesystem::path target;
    // The dialog side sets opened and the test sets release. A promise takes one value, so one
    // HeldDialog serves a single save; a second ask_save_path would throw at set_value.
    std::promise<void> opened, release;
    std::optional<std::filesystem::path> downloads_folder() override { return std::nullopt; }
    std::optional<std::filesystem::path> ask_save_path(const SaveDialogRequest&) override {
        opened.set_value();
        // Blocks the calling thread until the test sets release. If release was set beforehand,
        // the wait returns at once.
        release.get_future().wait();
        return target;
    }
};

TEST_F(Server, AnswersFilesWithExactlyTheRuleHeaders) {
    start(nullptr);
    Client client(port());
    const auto res = client.get(port(), "/webapp/static/js/index.927362e0.js");
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(res.body(), testing::kScript);
    // Collecting the names in order makes the comparison strict: one extra, missing, reordered or
    // differently cased header fails the test.
    std::vector<std::string> names;
    for (const auto& field : res) names.emplace_back(field.name_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Content-Type", "Cache-Control", "Content-Length"}));
    EXPECT_EQ(res[http::field::cache_control], "no-store");

    // A second answer on this client also shows that the first body ended where its Content-Length
    // said.
    const auto missing = client.get(port(), "/webapp/static");  // same connection, kept alive
    EXPECT_EQ(missing.result_int(), 404);
    EXPECT_TRUE(missing.body().empty());
}

TEST_F(Server, IdleOrHalfSentConnectionsDoNotStallOthers) {
    start(nullptr);
    Client idle(port());
    EXPECT_EQ(idle.get(port(), "/").result_int(), 200);  // now idles in keep-alive
    Client half(port());
    // The bytes stop inside a header name and the blank line that ends the head is not sent, so
    // this request stays incomplete for the rest of the test.
    net::write(half.stream.socket(), net::buffer(std::string("GET /index.html HTTP/1.1\r\nHo")));

    std::vector<std::future<int>> answers;
    for (int i = 0; i < 6; ++i) {
        // launch::async gives each client its own thread. With the default policy the calls could
        // be deferred and run one by one in get(), and nothing would overlap. The port is copied
        // so the threads leave the fixture alone.
        answers.push_back(std::async(std::launch::async, [p = port()] {
            Client c(p);
            int ok = 0;
            // The comparison adds 1 for each 200, so a client that got all its files returns 20.
            for (int k = 0; k < 20; ++k) ok += c.get(p, "/static/img/home.png").result_int() == 200;
            return ok;
        }));
    }
    for (auto& a : answers) EXPECT_EQ(a.get(), 20);
    EXPECT_EQ(idle.get(port(), "/index.html").result_int(), 200);
}

TEST_F(Server, SaveWritesThePostedBytesThroughTheDialog) {
    testing::TempFolder folder;
    testing::FakeDialogs dialogs;
    dialogs.answer = folder.path / "chart.png";
    start(&dialogs);
    Client client(port());
    std::string body(2 * 1024 * 1024, '\0');
    // 31 is odd, so the low byte runs through all 256 values before it repeats. The body therefore
    // holds NUL, CR and LF bytes, which text handling would damage.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31);

    // A small ignored body is read and dropped, so the connection stays usable.
    EXPECT_EQ(client.get(port(), "/__save?name=chart.png", "tiny").body(), "cancel") << "no token";
    // The final true sends the token, which the call above left out.
    const auto res = client.get(port(), "/__save?name=chart.png", body, true);
    EXPECT_EQ(res.body(), "ok");
    EXPECT_EQ(res[http::field::content_type], "text/plain; charset=utf-8");
    std::ifstream saved(*dialogs.answer, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), body);
    // One request means that the call without a token opened no dialog. The assertion also guards
    // the index below.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].filter->label, "PNG 文件");
}

TEST_F(Server, OversizedSaveIsCancelledWithoutReadingTheBody) {
    testing::FakeDialogs dialogs;
    dialogs.answer = "/tmp/should-not-be-written";
    start(&dialogs);
    Client client(port());
    // The head is written by hand so that it can announce a body that is not sent. 134217729 is
    // 128 * 1024 * 1024 + 1, one byte over 128 MiB.
    const std::string head = "POST /__save?name=big.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                             "\r\n" + kBridgeTokenHeader + ": " + kToken +
                             "\r\nContent-Length: 134217729\r\n\r\n";
    net::write(client.stream.socket(), net::buffer(head));
    const auto res = client.read();  // answered although not one body byte was sent
    EXPECT_EQ(res.body(), "cancel");
    // The announced body was not read, so on a reused connection its bytes would be taken for the
    // next request.
    EXPECT_FALSE(res.keep_alive());
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Server, AnOpenSaveDialogHoldsEveryOtherRequest) {
    testing::TempFolder folder;
    HeldDialog dialog;
    dialog.target = folder.path / "r.pdf";
    start(&dialog);
    // The save needs its own thread because get() returns only after the dialog has been released.
    auto save = std::async(std::launch::async, [p = port()] {
        Client c(p);
        return c.get(p, "/__save?name=r.pdf", "%PDF-1.7", true).body();
    });
    // Without this wait the file request could arrive before the dialog opens and be answered
    // straight away.
    dialog.opened.get_future().wait();

    Client other(port());
    auto file = std::async(std::launch::async, [&] { return other.get(port(), "/index.html").result_int(); });
    // This has to stay an EXPECT: an ASSERT would leave the test before release is set, and the
    // destructors of the async futures would then wait forever.
    EXPECT_EQ(file.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    dialog.release.set_value();
    EXPECT_EQ(save.get(), "ok");
    EXPECT_EQ(file.get(), 200);
}

TEST(BridgeScript, CarriesTheTokenAndTheShellOrigin) {
    const std::string script = page_bridge_script(18891, "abc123");
    EXPECT_NE(script.find("'http://127.0.0.1:18891'"), std::string::npos);
    EXPECT_NE(script.find("'X-Shell-Token': 'abc123'"), std::string::npos);
    EXPECT_EQ(script.find('@'), std::string::npos) << "every placeholder is filled";
    // Two calls must differ, so a token cannot be a constant.
    EXPECT_NE(make_bridge_token(), make_bridge_token());
    EXPECT_EQ(make_bridge_token().size(), 64u);
}

}  // namespace
}  // namespace shell
