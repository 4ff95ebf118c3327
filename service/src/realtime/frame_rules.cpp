/*
 * Turns socket text into a JSON object and looks its fields up with find, so a missing or wrongly
 * typed field gives an empty or false answer instead of an exception.
 */
#include "realtime/frame_rules.h"

namespace realtime {

std::optional<nlohmann::json> parse_frame(std::string_view text) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value.
    auto frame = nlohmann::json::parse(text, nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) return std::nullopt;
    return frame;
}

std::string text_field(const nlohmann::json& frame, std::string_view name) {
    const auto it = frame.find(name);
    return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool names_only(const nlohmann::json& frame, std::string_view own, std::string_view opponent) {
    const auto names = [&](std::string_view field, std::string_view allowed) {
        const auto it = frame.find(field);
        // An absent field passes, but one that is present and not text, even null, fails.
        if (it == frame.end()) return true;
        return it->is_string() && it->get_ref<const std::string&>() == allowed;
    };
    if (!names("openid", own) || !names("sender", own)) return false;
    return opponent.empty() || names("opponentOpenid", opponent);
}

}  // namespace realtime
