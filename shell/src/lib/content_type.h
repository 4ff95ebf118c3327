#pragma once

#include <string_view>

namespace shell {

// Content-Type for a request path, by the text after its last "." (ASCII case-insensitive).
std::string_view content_type_for(std::string_view path);

}  // namespace shell
