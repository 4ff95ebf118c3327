#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"
#include "store/records.h"

namespace handlers {

constexpr std::string_view kDefaultAvatar = "/static/img/tou.png";
constexpr std::string_view kDefaultSlogan = "熟能生巧";

// The pool a new user starts with, as the client's signed-out record has it.
std::string default_stock_pool_json();

// The user record the client keeps under "userInfo" (without the session token).
nlohmann::ordered_json user_json(const store::UserRecord& user);
// What another player may see of a user.
nlohmann::ordered_json public_profile_json(const store::UserRecord& user);
nlohmann::ordered_json bot_profile_json(std::string_view openid);

// The uploaded record ("rawData") applied over the stored one. Identity and level are the
// service's own and never taken from it; fields it lacks keep their stored values.
core::Result<store::ProfileUpdate> profile_from_upload(std::string_view raw_data,
                                                       const store::UserRecord& current);

}  // namespace handlers
