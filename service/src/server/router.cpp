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

const Route* Router::find(std::string_view path) const {
    const auto it = routes_.find(path);
    return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace server
