#pragma once

#include <string>
#include <string_view>

namespace shell {

// "%XX" escapes (either case) become bytes, "+" becomes a space, everything else stays;
// the bytes are then read as UTF-8 with invalid sequences replaced by U+FFFD.
std::string percent_decode(std::string_view text);

// Replaces every ill-formed UTF-8 sequence (maximal subpart) with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Unicode white space trimmed at both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace shell
