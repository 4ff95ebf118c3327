#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// The seven-day camp: "instructor/save_camp_analysis.php" and the actions of
// "instructor/index.php" (action in the query or the body).
void add_camp_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
