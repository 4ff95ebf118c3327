#pragma once

#include <span>
#include <string_view>

#include "asset_tree.h"
#include "bridge.h"

namespace shell {

struct Request {
    std::string_view target;
    std::string_view host;   // the Host header
    std::string_view token;  // the bridge token header, empty when absent
    std::string_view body;
    std::string_view method = "GET";
};

// What the server sends back; every view points at storage that outlives the answer.
struct Answer {
    unsigned status = 404;
    std::string_view content_type;  // empty: no Content-Type header
    bool no_store = false;          // adds "Cache-Control: no-store"
    std::string_view body;
};

inline constexpr std::string_view kTextPlain = "text/plain; charset=utf-8";

// Whether the bytes after a request head are worth reading: only for a save posted by this
// run's page to this server. Anyone else's body is never buffered.
bool wants_body(const Request& head, const BridgeContext& bridge, std::string_view expected_host);

// Routes one request. Requests for another host are refused (DNS rebinding); bridge requests
// without this run's token, and saves not posted, get the harmless answer and nothing happens.
Answer answer_request(const Request& request, std::span<const AssetEntry> tree,
                      const BridgeContext& bridge, std::string_view expected_host);

}  // namespace shell
