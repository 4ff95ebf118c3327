#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "newlogout.php" (user record upload), "del_user.php", "news/getplayersInfo.php".
void add_account_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
