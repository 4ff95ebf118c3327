#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// What a frame from a client must satisfy before any rule looks at it.
namespace realtime {

// The frame as a JSON object; nothing for text that is not one.
std::optional<nlohmann::json> parse_frame(std::string_view text);

// Every user a frame names must be the one it may name: `openid` and `sender` the connection's
// own user, `opponentOpenid` its opponent in the battle (when it has one). A frame that names
// anybody else is forged and dropped.
bool names_only(const nlohmann::json& frame, std::string_view own,
                std::string_view opponent = {});

// The text of a field, or "" when missing or not text.
std::string text_field(const nlohmann::json& frame, std::string_view name);

}  // namespace realtime
