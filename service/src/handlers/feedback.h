#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "submitFeedback.php".
void add_feedback_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
