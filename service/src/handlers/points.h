#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// The points calls under "signin/signin/": sign-in, balance, history, invites and QR pictures.
void add_points_routes(server::Router& router, ServiceContext& context);

// Settles the caller's invite once a training record of theirs is stored.
void settle_invite_after_training(ServiceContext& context, std::int64_t user_id);

}  // namespace handlers
