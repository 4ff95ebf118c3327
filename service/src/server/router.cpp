/*
 * Keeps the tables from path to handlers; GET and POST of one path share one Route, filled in by
 * separate registrations, and registering the same kind again replaces the handler.
 */
#include "server/router.h"

namespace server {

void Router::on_get(std::string path, Handler handler) {
    routes_[std::move(path)].get = std::move(handler);
}

void Router::on_post(std::string path, Handler handler, std::size_t body_limit) {
    auto& route = routes_[std::move(path)];
    route.post = std::move(handler);
    route.body_limit = body_limit;
}

void Router::on_slow_post(std::string path, Handler handler) {
    auto& route = routes_[std::move(path)];
    route.post = std::move(handler);
    route.post_is_slow = true;
}

// The route found may lack a get or a post handler, so the caller must check before calling one.
// The pointer stays valid while other paths are added, as map nodes do not move.
const Route* Router::find(std::string_view path) const {
    const auto it = routes_.find(path);
    return it == routes_.end() ? nullptr : &it->second;
}

void Router::on_upgrade(std::string path, UpgradeHandler handler) {
    upgrades_[std::move(path)] = std::move(handler);
}

const UpgradeHandler* Router::find_upgrade(std::string_view path) const {
    const auto it = upgrades_.find(path);
    return it == upgrades_.end() ? nullptr : &it->second;
}

}  // namespace server
