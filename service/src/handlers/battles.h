#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// The battle sockets "/math" and "/pk", the invitation code, and the battle records:
// "news/saveBattleResult.php", "news/get_pk_history.php", "news/get_battles_detail.php".
void add_battle_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
