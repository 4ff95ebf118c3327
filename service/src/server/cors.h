#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/response.h"

namespace server {

// Cross-origin access for the shell's loopback origins (http://127.0.0.1:18888..18899) and the
// configured client origins only; other origins get no CORS headers and so no answers to read.
class CorsPolicy {
  public:
    explicit CorsPolicy(std::vector<std::string> client_origins);

    bool allows(std::string_view origin) const;
    void decorate(Response& response, std::string_view origin) const;
    Response preflight(std::string_view origin) const;

  private:
    std::vector<std::string> client_origins_;
};

}  // namespace server
