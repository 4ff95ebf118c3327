#pragma once

#include <functional>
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

// Controls (C0, DEL, C1) and the line and paragraph separators: characters that break a line.
bool is_control(char32_t c);

// Format characters (Unicode Cf): invisible, and some turn the text's direction (U+202E).
bool is_format(char32_t c);

// Calls `visit(code_point, bytes)` for each character of valid UTF-8 text.
void for_each_char(std::string_view valid_utf8,
                   const std::function<void(char32_t, std::string_view)>& visit);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace shell
