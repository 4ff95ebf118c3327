#pragma once

#include <string_view>

#include "server/request.h"
#include "server/response.h"
#include "server/router.h"

namespace server {

// Splits the target into path and query; nullopt when the query is not valid percent-encoding.
bool read_target(Request& request, std::string_view target);

// Runs the route's handler for the request. Never throws: a failing database or a fault in a
// handler becomes a JSON failure with a 5xx status, and is logged.
Response dispatch(const Route& route, const Request& request);

}  // namespace server
