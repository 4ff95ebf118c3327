#pragma once

#include <string_view>

#include "core/result.h"

// What a local account's name, password and nickname may be.
namespace auth {

core::Status check_login_name(std::string_view name);
core::Status check_password(std::string_view password);
core::Status check_nickname(std::string_view nickname);

}  // namespace auth
