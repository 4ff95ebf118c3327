/*
 * Recognises and lists the loopback origins whose port lies from 18888 to 18899; both functions
 * use the same prefix and port constants, so the check and the list agree.
 */
#include "core/shell_origin.h"

#include <charconv>
#include <system_error>

namespace core {

namespace {
constexpr std::string_view kShellOrigin = "http://127.0.0.1:";
constexpr int kFirstShellPort = 18888;
constexpr int kLastShellPort = 18899;
}  // namespace

bool is_shell_origin(std::string_view origin) {
    if (!origin.starts_with(kShellOrigin)) return false;
    const std::string_view digits = origin.substr(kShellOrigin.size());
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Having to reach the end refuses "18888/x", and the front test refuses "018888", which parses
    // to a port in range. An empty rest has already failed with an error, so front() is not called
    // on it.
    return error == std::errc() && end == digits.data() + digits.size() &&
           port >= kFirstShellPort && port <= kLastShellPort && digits.front() != '0';
}

std::vector<std::string> shell_origins() {
    std::vector<std::string> origins;
    for (int port = kFirstShellPort; port <= kLastShellPort; ++port)
        origins.push_back(std::string(kShellOrigin) + std::to_string(port));
    return origins;
}

}  // namespace core
