#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "new_setting.php": GET reads a user's settings (the defaults until saved), POST saves them.
void add_settings_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
