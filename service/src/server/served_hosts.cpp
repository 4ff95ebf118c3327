/*
 * Builds the list of accepted Host values and checks a request's host against it by exact match
 * after lowercasing, port included.
 */
#include "server/served_hosts.h"

#include <algorithm>

#include "core/text.h"

namespace server {

namespace {

// Gives the host and port in lower case: "https" with "Host:8443/app" after the "://" yields
// "host:8443". Text without "://" yields an empty string, and served_hosts then adds nothing.
std::string authority_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const std::string_view rest = url.substr(scheme_end + 3);
    return core::ascii_lower(rest.substr(0, rest.find_first_of("/?#")));
}

}  // namespace

std::vector<std::string> served_hosts(std::string_view listen_host, unsigned short port,
                                      std::string_view public_url) {
    const std::string suffix = ":" + std::to_string(port);
    std::vector<std::string> hosts;
    // A colon marks an IPv6 address, which a Host header carries in brackets: ::1 with port 8080
    // becomes [::1]:8080.
    const bool ipv6 = listen_host.find(':') != std::string_view::npos;
    hosts.push_back((ipv6 ? "[" + std::string(listen_host) + "]" : std::string(listen_host)) +
                    suffix);
    if (listen_host == "127.0.0.1" || listen_host == "::1" || listen_host == "0.0.0.0" ||
        listen_host == "::") {
        // This may repeat the listen address, which does no harm because the list is only
        // searched.
        for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) hosts.push_back(name + suffix);
    }
    if (auto authority = authority_of(public_url); !authority.empty()) hosts.push_back(authority);
    return hosts;
}

bool is_served_host(std::string_view host, const std::vector<std::string>& served) {
    if (host.empty()) return false;
    const std::string lower = core::ascii_lower(host);
    return std::find(served.begin(), served.end(), lower) != served.end();
}

}  // namespace server
