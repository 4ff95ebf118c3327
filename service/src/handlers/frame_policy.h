#pragma once

#include <string>

#include "handlers/context.h"
#include "server/response.h"

namespace handlers {

// A page the client shows in an embedded frame: only the shell's origins and the configured client
// origins may frame it, and it loads nothing from anywhere.
server::Response frameable_html_reply(std::string body, const ServiceContext& context,
                                      unsigned status = 200);

}  // namespace handlers
