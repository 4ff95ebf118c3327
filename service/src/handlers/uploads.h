#pragma once

#include "handlers/context.h"
#include "server/router.h"

namespace handlers {

// "uploadAvatar.php", "uploadImage.php" and the pictures they stored ("uploads/NAME").
void add_upload_routes(server::Router& router, ServiceContext& context);

}  // namespace handlers
