/*
 * Runs a real server on a background thread and talks to it with a blocking HTTP client. A test
 * calls start(), which binds a port and launches the thread, then builds Client objects from
 * port(); TearDown() stops the server and joins the thread. Lines the server reports are collected
 * under a mutex, and a test reads them as a copy.
 */
#pragma once

// The loopback server on its own thread and a blocking client, over real loopback connections.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "page_bridge_script.h"
#include "test_tree.h"

namespace shell::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

inline constexpr const char* kToken = "feedfacefeedface";

class Server : public ::testing::Test {
  public:
    void start(SaveDialogHost* dialogs, ServerLimits limits = {}) {
        if (dialogs) slot_.fill(dialogs);
        server_.emplace(test_tree(), bridge_, limits, [this](std::string_view line) {
            std::lock_guard lock(reports_mutex_);
            reports_.emplace_back(line);
        });
        // Port 0 lets the system choose, so tests must ask port() afterwards. A failed assertion
        // returns from start() before the thread exists.
        ASSERT_TRUE(server_->listen(0));
        thread_ = std::thread([this] { server_->run(); });
    }
    void TearDown() override {
        // stop() comes first because join() waits for run() to return; destroying a thread that is
        // still joinable would end the process.
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    struct Client {
        net::io_context io;
        beast::tcp_stream stream{io};
        // Kept between reads, since bytes received beyond one response belong to the next.
        beast::flat_buffer buffer;
        explicit Client(std::uint16_t port) {
            stream.connect({net::ip::make_address_v4("127.0.0.1"), port});
        }

        // Sends a POST whatever the target and waits for the answer. The port only fills the Host
        // header, as the constructor already made the connection.
        http::response<http::string_body> get(std::uint16_t port, std::string target,
                                              std::string body = {}, bool with_token = false) {
            http::request<http::string_body> req{http::verb::post, target, 11};
            req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
            if (with_token) req.set(kBridgeTokenHeader, kToken);
            req.body() = std::move(body);
            req.keep_alive(true);
            req.prepare_payload();
            http::write(stream, req);
            return read();
        }
        http::response<http::string_body> read() {
            http::response<http::string_body> res;
            http::read(stream, buffer, res);
            return res;
        }
    };

    std::uint16_t port() const { return server_->port(); }
    std::vector<std::string> reports() {
        std::lock_guard lock(reports_mutex_);
        return reports_;
    }

    // Members are destroyed in reverse order, so the server goes before the bridge, and the bridge
    // before the slot it points to.
    WriteOnceSlot<SaveDialogHost> slot_;
    BridgeContext bridge_{kToken, [](const std::string&) {}, &slot_};
    std::optional<LoopbackServer> server_;
    std::thread thread_;
    std::mutex reports_mutex_;
    std::vector<std::string> reports_;
};

}  // namespace shell::testing
