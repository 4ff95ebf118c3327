/*
 * Finds an asset by walking the embedded tree in pre-order and comparing each entry's full stored
 * path with the requested one. The result points into the caller's tree, and null means no match.
 */
#include "asset_tree.h"

namespace shell {
namespace {

// Compares two "/"-separated paths, ignoring empty components.
bool same_components(std::string_view a, std::string_view b) {
    auto next = [](std::string_view& s) {
        while (!s.empty() && s.front() == '/') s.remove_prefix(1);
        const auto end = s.find('/');
        const std::string_view part = s.substr(0, end);
        s.remove_prefix(part.size());
        return part;
    };
    // "/static//js/" equals "static/js". When one path runs out first, its empty part differs from
    // the other's.
    for (;;) {
        const std::string_view x = next(a), y = next(b);
        if (x != y) return false;
        if (x.empty()) return true;
    }
}

}  // namespace

const AssetEntry* find_asset(std::span<const AssetEntry> roots, std::string_view path) {
    for (const AssetEntry& entry : roots) {
        if (same_components(entry.path, path)) return &entry;
        if (entry.kind == AssetEntry::Kind::directory) {
            if (const AssetEntry* found = find_asset(entry.children, path)) return found;
        }
    }
    return nullptr;
}

}  // namespace shell
