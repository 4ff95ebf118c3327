#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "new_allResults.php": the record book's save, read, append and read_incremental.
void add_record_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
