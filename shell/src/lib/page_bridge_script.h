#pragma once

#include <cstdint>
#include <string>

namespace shell {

inline constexpr const char* kBridgeTokenHeader = "X-Shell-Token";

// The script injected at document start into every page load of the main frame. It routes
// window.open and download-link clicks to the bridge endpoints, carrying the token; on pages of
// any other origin it stays inert so the token never leaves the shell's own pages.
std::string page_bridge_script(std::uint16_t port, const std::string& token);

// A fresh random token for this run of the shell.
std::string make_bridge_token();

}  // namespace shell
