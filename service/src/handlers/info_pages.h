#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// The maker's pages the client opens in its article view: "about.html" and the legal texts
// "legal/service.html", "legal/privacy.html", "legal/user.html".
void add_info_page_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
