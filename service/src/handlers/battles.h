#pragma once

#include "handlers/context.h"
#include "realtime/hub.h"
#include "server/router.h"

namespace handlers {

// The battle sockets "/math" and "/pk", the invitation code, and the battle records:
// "news/saveBattleResult.php", "news/get_pk_history.php", "news/get_battles_detail.php".
void add_battle_routes(server::Router& router, ServiceContext& context);

// A socket of the token's user ("?token="), handed to the hub; on "/pk" the query's
// opponentOpenid and on "/race" its room_id go with it.
server::UpgradeDecision open_socket(ServiceContext& context, const server::Request& request,
                                    realtime::Endpoint endpoint);

}  // namespace handlers
