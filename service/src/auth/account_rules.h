#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// What a local account's name, password and nickname may be. Names and nicknames are taken in
// their NFKC form, and refused when they hide or reorder text or show nothing.
namespace auth {

core::Result<std::string> login_name(std::string_view typed);
core::Status check_password(std::string_view password);
core::Result<std::string> nickname(std::string_view typed);

}  // namespace auth
