#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Text helpers shared by the HTTP layer, the login page and the import.
namespace core {

using FieldMap = std::map<std::string, std::string, std::less<>>;

// Decodes %XX and, for form and query text, '+' as a space. Refuses a broken escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = true);
// Encodes everything but unreserved characters (as encodeURIComponent does, less !*'()).
std::string percent_encode(std::string_view text);
// "a=1&b=2" into fields; the first value of a repeated name wins. Nullopt on a broken escape.
std::optional<FieldMap> parse_form(std::string_view text);

std::string html_escape(std::string_view text);

bool is_valid_utf8(std::string_view text);
std::size_t utf8_length(std::string_view text);  // code points; text must be valid UTF-8
bool has_control_characters(std::string_view text);

std::string_view trim(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace core
