/*
 * Decides which origins may read answers across origins and writes the matching headers.
 * Configured origins are normalised once, at construction; allows is the single test, and both
 * decorate and preflight rest on it.
 */
#include "server/cors.h"

#include <algorithm>

#include "core/shell_origin.h"

namespace server {

namespace {

// Browsers send Origin without a trailing slash and allows compares exactly, so an entry ending in
// '/' would never match.
std::string without_trailing_slash(std::string origin) {
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin;
}

}  // namespace

CorsPolicy::CorsPolicy(std::vector<std::string> client_origins) {
    for (auto& origin : client_origins) {
        client_origins_.push_back(without_trailing_slash(std::move(origin)));
    }
}

bool CorsPolicy::allows(std::string_view origin) const {
    // A request without Origin must not match an entry that became empty when its slashes were
    // stripped.
    if (origin.empty()) return false;
    return core::is_shell_origin(origin) ||
           std::find(client_origins_.begin(), client_origins_.end(), origin) !=
               client_origins_.end();
}

void CorsPolicy::decorate(Response& response, std::string_view origin) const {
    // Added for refused origins too, so that a cache keeps answers for different origins apart.
    response.headers.emplace_back("Vary", "Origin");
    if (!allows(origin)) return;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
}

Response CorsPolicy::preflight(std::string_view origin) const {
    Response response;
    response.status = 204;
    response.content_type.clear();
    // The origin itself is added by the session, as to every answer.
    if (allows(origin)) {
        response.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        response.headers.emplace_back("Access-Control-Allow-Headers",
                                      "Content-Type, X-Session-Token");
        response.headers.emplace_back("Access-Control-Max-Age", "600");
    }
    return response;
}

}  // namespace server
