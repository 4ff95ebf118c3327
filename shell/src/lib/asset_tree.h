#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

// One entry of the read-only tree compiled into the program.
struct AssetEntry {
    enum class Kind { directory, file };
    Kind kind;
    std::string_view path;                 // "static/js", no leading "/"
    std::span<const AssetEntry> children;  // directories only, in a fixed order
    std::span<const std::byte> bytes;      // files only
};

// The tree's root entries (generated at build time).
std::span<const AssetEntry> embedded_assets();

// Depth-first search for the entry whose path equals `path` component by component.
const AssetEntry* find_asset(std::span<const AssetEntry> roots, std::string_view path);

}  // namespace shell
