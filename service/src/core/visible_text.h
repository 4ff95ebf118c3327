#pragma once

#include <optional>
#include <string>
#include <string_view>

// Names people choose and others read (ICU): one form for look-alike spellings, and nothing that
// hides, reorders or fakes text.
namespace core {

// The NFKC form of UTF-8 text (full-width letters become plain ones, a non-breaking space a
// space); nullopt when the text is not valid UTF-8.
std::optional<std::string> nfkc(std::string_view text);

// True when every character is one a reader sees or a plain space: no control or format
// characters (direction marks and overrides, zero-width spaces, the byte order mark), no other
// separators, no private-use, surrogate or unassigned code points; and the text shows something
// (not only spaces and combining marks) and does not open with a combining mark.
bool is_visible_text(std::string_view text);

}  // namespace core
