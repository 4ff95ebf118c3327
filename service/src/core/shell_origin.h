#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// The desktop shell serves the client at http://127.0.0.1:PORT, PORT one of 18888..18899.
bool is_shell_origin(std::string_view origin);
// Every one of them, lowest port first.
std::vector<std::string> shell_origins();

}  // namespace core
