#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/request.h"
#include "server/response.h"

namespace server {

using Handler = std::function<Response(const Request&)>;

constexpr std::size_t kDefaultBodyLimit = 64 * 1024;

struct Route {
    Handler get;
    Handler post;
    std::size_t body_limit = kDefaultBodyLimit;  // for POST bodies; a larger one is refused
};

// Paths as the client names them ("stock.php", "news/get_notifications.php") to handlers.
class Router {
  public:
    void on_get(std::string path, Handler handler);
    void on_post(std::string path, Handler handler, std::size_t body_limit = kDefaultBodyLimit);
    const Route* find(std::string_view path) const;

  private:
    std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace server
