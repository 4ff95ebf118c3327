/*
 * Checks and builds the address a login sends the browser back to. check_return_url cuts out the
 * origin and compares it whole with the shell's and the configured ones; with_login_result adds
 * the code and state, without checking the address itself.
 */
#include "auth/return_url.h"

#include "core/shell_origin.h"
#include "core/text.h"

namespace auth {

namespace {

constexpr std::size_t kLongestUrl = 2048;

// The scheme, host and port part, up to the first '/', '?' or '#'.
std::string_view origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    // With no path, end is npos and the whole address is the origin.
    const auto end = url.find_first_of("/?#", scheme_end + 3);
    return url.substr(0, end);
}

}  // namespace

core::Status check_return_url(std::string_view url,
                              const std::vector<std::string>& client_origins) {
    const core::Failure refused{"登录返回地址无效"};
    if (url.empty() || url.size() > kLongestUrl || core::has_control_characters(url) ||
        url.find_first_of(" \\\"<>'`") != std::string_view::npos) {
        return refused;
    }
    const std::string_view origin = origin_of(url);
    if (origin.empty() || origin.find('@') != std::string_view::npos) return refused;
    // The origin must end where the path begins, so "http://127.0.0.1:18888.evil" never passes.
    if (url.size() > origin.size() && url[origin.size()] != '/') return refused;
    if (core::is_shell_origin(origin)) return core::ok_status();
    for (const auto& allowed : client_origins) {
        // Slashes at the end of a configured origin are dropped, since the cut origin stops before
        // the path's slash; the match is then exact, case included.
        std::string_view trimmed = allowed;
        while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
        if (!trimmed.empty() && origin == trimmed) return core::ok_status();
    }
    return refused;
}

std::string with_login_result(std::string_view url, std::string_view code, std::string_view state) {
    const auto hash = url.find('#');
    const std::string_view page = url.substr(0, hash);
    const std::string_view route =
        hash == std::string_view::npos ? std::string_view{} : url.substr(hash);
    std::string result(page);
    result += page.find('?') == std::string_view::npos ? '?' : '&';
    // Encoded, so an '&' or '=' in the state cannot start another parameter.
    result += "code=" + core::percent_encode(code) + "&state=" + core::percent_encode(state);
    result += route;
    return result;
}

}  // namespace auth
