#pragma once

#include <optional>
#include <string_view>

#include "handlers/context.h"
#include "server/request.h"
#include "server/response.h"
#include "store/records.h"

namespace handlers {

// The caller, when the call carries a live session token and the user it names (in the field
// given) is the token's own user; otherwise the answer to send instead.
struct Caller {
    std::optional<store::UserRecord> user;
    server::Response refusal;
};

Caller identify_caller(ServiceContext& context, const server::Request& request,
                       std::string_view user_field = "openid");

// The user of a live session token.
std::optional<store::UserRecord> token_user(ServiceContext& context, std::string_view token);

// The token's user, whoever the call names (for calls about other users).
std::optional<store::UserRecord> session_user(ServiceContext& context,
                                              const server::Request& request);

}  // namespace handlers
