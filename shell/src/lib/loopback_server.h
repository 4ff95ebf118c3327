#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "asset_tree.h"
#include "bridge.h"
#include "connection_table.h"

namespace shell {

// How many connections the server keeps open for a process allowed `descriptor_limit` open
// files: half, since the window and the web view need the rest.
std::size_t connection_capacity(std::size_t descriptor_limit);

struct ServerLimits {
    std::size_t connections_per_address = 64;
    std::size_t connections = connection_capacity(netlimits::descriptor_limit());
    // Waiting for a request head, whether the connection idles or sends its head byte by byte.
    std::chrono::milliseconds head_timeout = std::chrono::seconds(15);
    // Reading a request body, and writing an answer.
    std::chrono::milliseconds transfer_timeout = std::chrono::seconds(60);
};

// Where the server reports trouble that no request sees (failing accepts), one line at a time.
using ServerReport = std::function<void(std::string_view line)>;
void report_to_stderr(std::string_view line);

// The HTTP/1.1 server on 127.0.0.1 that serves the asset tree and the bridge endpoints.
// All connections are served from the one thread that calls run(), so requests are answered
// one at a time while no connection waits on another's idle keep-alive socket.
class LoopbackServer {
  public:
    LoopbackServer(std::span<const AssetEntry> tree, const BridgeContext& bridge,
                   ServerLimits limits = {}, ServerReport report = report_to_stderr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds 127.0.0.1:port (0 lets the system choose); false when the port cannot be bound.
    bool listen(std::uint16_t port);
    std::uint16_t port() const;

    void run();   // serves on the calling thread until stop()
    void stop();  // safe from any thread

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace shell
