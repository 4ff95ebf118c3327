#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "asset_tree.h"
#include "bridge.h"

namespace shell {

// The HTTP/1.1 server on 127.0.0.1 that serves the asset tree and the bridge endpoints.
// All connections are served from the one thread that calls run(), so requests are answered
// one at a time while no connection waits on another's idle keep-alive socket.
class LoopbackServer {
public:
    LoopbackServer(std::span<const AssetEntry> tree, const BridgeContext& bridge);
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
