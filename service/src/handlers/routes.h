#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// Every call of the client this service answers.
server::Router make_router(ServiceContext& context);

}  // namespace handlers
