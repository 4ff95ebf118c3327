#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace auth {

// Where a login may send the browser back to: the client in the desktop shell (its origins only)
// or a configured client origin. Anything else would make the login page an open redirect, or
// hand the login code to whatever else listens on this machine.
core::Status check_return_url(std::string_view url, const std::vector<std::string>& client_origins);

// The address with code and state in its page query, in front of any "#" route:
// http://127.0.0.1:18888/index.html#/pages/index/index
//   → http://127.0.0.1:18888/index.html?code=C&state=S#/pages/index/index
std::string with_login_result(std::string_view url, std::string_view code, std::string_view state);

}  // namespace auth
