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

void Router::on_get_under(std::string folder, Handler handler) {
    folders_[std::move(folder)].get = std::move(handler);
}

const Route* Router::find(std::string_view path) const {
    if (const auto it = routes_.find(path); it != routes_.end()) return &it->second;
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return nullptr;
    const auto it = folders_.find(path.substr(0, slash + 1));
    return it == folders_.end() ? nullptr : &it->second;
}

void Router::on_upgrade(std::string path, UpgradeHandler handler) {
    upgrades_[std::move(path)] = std::move(handler);
}

const UpgradeHandler* Router::find_upgrade(std::string_view path) const {
    const auto it = upgrades_.find(path);
    return it == upgrades_.end() ? nullptr : &it->second;
}

}  // namespace server
