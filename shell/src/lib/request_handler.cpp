/*
 * Turns one parsed request into an answer, judging host first, then path and token. wants_body
 * needs only the head, and answer_request asks it again for a save, so a save whose body was not
 * wanted is also cancelled.
 */
#include "request_handler.h"

#include "content_type.h"
#include "request_routing.h"

namespace shell {
namespace {

// An empty secret matches nothing, not even another empty one. The differences are gathered over
// the full length, so the time taken does not show where the first one is.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Answer text(std::string_view body) { return {200, kTextPlain, false, body}; }

Answer asset(std::string_view path, std::span<const AssetEntry> tree) {
    const auto tree_path = asset_path_for(path);
    if (!tree_path) return {};
    const AssetEntry* entry = find_asset(tree, *tree_path);
    // Directories, unknown names and paths with ".." all end in the default Answer, a 404.
    if (entry == nullptr || entry->kind != AssetEntry::Kind::file) return {};
    // A view into the tree's own bytes; nothing is copied.
    const std::string_view bytes(reinterpret_cast<const char*>(entry->bytes.data()), entry->bytes.size());
    return {200, content_type_for(*tree_path), true, bytes};
}

}  // namespace

bool wants_body(const Request& head, const BridgeContext& bridge, std::string_view expected_host) {
    return endpoint_for(split_target(head.target).path) == Endpoint::save && head.method == "POST" &&
           head.host == expected_host && same_secret(head.token, bridge.token);
}

Answer answer_request(const Request& request, std::span<const AssetEntry> tree,
                      const BridgeContext& bridge, std::string_view expected_host) {
    if (request.host != expected_host) return {403, {}, false, {}};
    const auto [path, query] = split_target(request.target);
    const bool trusted = same_secret(request.token, bridge.token);
    switch (endpoint_for(path)) {
        case Endpoint::open:
            // Without the token the reply is still a 200, but handle_open is not called.
            return text(trusted ? handle_open(query, bridge) : kOk);
        case Endpoint::save:
            return text(wants_body(request, bridge, expected_host)
                            ? handle_save(query, request.body, bridge)
                            : kCancel);
        case Endpoint::asset:
            return asset(path, tree);
    }
    return {};
}

}  // namespace shell
