#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// The race calls ("news/race_room.php", "signin/signin/race_points.php") and the "/race" socket.
void add_race_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
