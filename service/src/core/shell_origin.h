#pragma once

#include <string_view>

namespace core {

// The desktop shell serves the client at http://127.0.0.1:PORT, PORT one of 18888..18899.
bool is_shell_origin(std::string_view origin);

}  // namespace core
