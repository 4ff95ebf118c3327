/*
 * Provides a fixed tree of files and directories for tests to serve, with contents short enough to
 * compare directly. test_tree() returns a view of the top level, and directories point to arrays
 * of their children. Everything rests on static arrays and string literals, so the views stay
 * valid after the call and nothing has to be freed.
 */
#pragma once

// A small asset tree shaped like the client's build output.
#include <cstddef>
#include <span>
#include <string_view>

#include "asset_tree.h"

namespace shell::testing {

// Copies nothing, so the text must outlive the span. The terminating zero of a literal is left
// out: "<p>" gives 3 bytes.
inline std::span<const std::byte> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

inline constexpr std::string_view kIndex = "<!doctype html><div id=app></div>";
inline constexpr std::string_view kScript = "console.log('entry')";
// Starts with a byte that is not valid UTF-8 text; the escape ends at P, which is no hex digit.
inline constexpr std::string_view kPng = "\x89PNG home";
inline constexpr std::string_view kReadme = "# icons";

inline std::span<const AssetEntry> test_tree() {
    using K = AssetEntry::Kind;
    // Arrays are built from the leaves up, as a directory needs its children's array to exist.
    // Each entry carries its full path from the root, and siblings stand in byte order of those
    // paths.
    static const AssetEntry html[] = {{K::file, "hybrid/html/privacy_policy_V2.html", {}, bytes_of("<p>")}};
    static const AssetEntry hybrid[] = {{K::directory, "hybrid/html", html, {}}};
    static const AssetEntry icons[] = {{K::file, "static/icons/72x72.png", {}, bytes_of(kPng)},
                                       {K::file, "static/icons/README.md", {}, bytes_of(kReadme)}};
    static const AssetEntry img[] = {{K::file, "static/img/home.png", {}, bytes_of(kPng)}};
    static const AssetEntry js[] = {{K::file, "static/js/index.927362e0.js", {}, bytes_of(kScript)}};
    static const AssetEntry stat[] = {{K::directory, "static/icons", icons, {}},
                                      {K::directory, "static/img", img, {}},
                                      {K::file, "static/index.e8e070f7.css", {}, bytes_of("a{}")},
                                      {K::directory, "static/js", js, {}}};
    static const AssetEntry roots[] = {{K::directory, "hybrid", hybrid, {}},
                                       {K::file, "index.html", {}, bytes_of(kIndex)},
                                       {K::directory, "static", stat, {}}};
    return roots;
}

}  // namespace shell::testing
