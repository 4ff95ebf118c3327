#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "signin/signin/send_gift.php": a tip of points from the caller to a battle opponent.
void add_gift_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
