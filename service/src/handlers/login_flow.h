#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "h5_wxapi.php" (get_qrcode, login) and the service's own login page "login".
void add_login_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
