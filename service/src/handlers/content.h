#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "marquee.php", "news/get_notifications.php".
void add_content_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
