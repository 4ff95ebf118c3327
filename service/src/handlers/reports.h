#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "report/*": reports written by the service per session id, their pages and PDF files.
void add_report_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
