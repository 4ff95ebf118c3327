#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "stock.php", "search.php", "ram_search.php", "stock_list.php", "strong/get_strong_list.php".
void add_market_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
