/*
 * Splits a request target into path and query, picks the endpoint for the path and maps the
 * remaining paths to names in the asset tree. The views returned here point into the caller's
 * text, while asset_path_for returns its own string.
 */
#include "request_routing.h"

namespace shell {

RequestTarget split_target(std::string_view target) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {target, {}};
    return {target.substr(0, q), target.substr(q + 1)};
}

std::optional<std::string_view> query_param(std::string_view query, std::string_view name) {
    while (true) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        // The "=" must follow the name directly: looking for "name" in "names=x&name=a&name=b"
        // skips the first part and returns "a".
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
            return part.substr(name.size() + 1);
        if (amp == std::string_view::npos) return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

Endpoint endpoint_for(std::string_view path) {
    if (path == "/__open") return Endpoint::open;
    if (path == "/__save") return Endpoint::save;
    return Endpoint::asset;
}

std::optional<std::string> asset_path_for(std::string_view path) {
    constexpr std::string_view kPrefix = "/webapp/";
    std::string mapped;
    if (path.empty() || path == "/" || path == "/webapp")
        mapped = "/index.html";
    else if (path.starts_with(kPrefix))
        mapped = "/" + std::string(path.substr(kPrefix.size()));
    else
        mapped = path;

    // Drops all leading slashes: "/webapp//static/x" became "//static/x" above and ends as
    // "static/x".
    const auto first = mapped.find_first_not_of('/');
    mapped.erase(0, first == std::string::npos ? mapped.size() : first);

    std::string_view rest = mapped;
    while (true) {
        const auto slash = rest.find('/');
        // Compares whole segments, so "a/../b" is refused while "a..b" passes.
        if (rest.substr(0, slash) == "..") return std::nullopt;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return mapped;
}

}  // namespace shell
