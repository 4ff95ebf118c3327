#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "activity/activity/*.php" (the winning-streak challenge) and "strategy/strategy_all.php".
void add_activity_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
