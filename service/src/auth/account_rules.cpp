/*
 * Decides which login names, passwords and nicknames an account may have, giving back the cleaned
 * text or a message for the user. Names and nicknames go through visible_form, which normalises
 * and screens them before their characters are counted; passwords are only checked and never
 * changed.
 */
#include "auth/account_rules.h"

#include "core/text.h"
#include "core/visible_text.h"

namespace auth {

namespace {
constexpr std::size_t kShortestName = 2;
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kShortestPassword = 8;
constexpr std::size_t kLongestPassword = 128;
constexpr std::size_t kLongestNickname = 32;
// Longer typed text is refused before it is normalised.
constexpr std::size_t kLongestTypedName = 256;

// The NFKC form when it is text a reader can see as it is; nullopt otherwise.
std::optional<std::string> visible_form(std::string_view typed) {
    if (typed.size() > kLongestTypedName) return std::nullopt;
    auto normal = core::nfkc(typed);
    if (!normal || !core::is_visible_text(*normal)) return std::nullopt;
    return normal;
}

}  // namespace

core::Result<std::string> login_name(std::string_view typed) {
    // Outer spaces are refused here, where nickname trims them. Full-width "Ａｂ" comes back as
    // "Ab", so callers must store and look up the returned text, not the typed one.
    const auto name = visible_form(typed);
    if (!name || *name != core::trim(*name)) return core::Failure{"用户名含有不允许的字符"};
    const auto length = core::utf8_length(*name);
    if (length < kShortestName || length > kLongestName)
        return core::Failure{"用户名需为2到32个字符"};
    return *name;
}

core::Status check_password(std::string_view password) {
    if (!core::is_valid_utf8(password) || core::has_control_characters(password))
        return core::Failure{"密码含有不允许的字符"};
    const auto length = core::utf8_length(password);
    if (length < kShortestPassword) return core::Failure{"密码至少需要8个字符"};
    if (length > kLongestPassword) return core::Failure{"密码不能超过128个字符"};
    return core::ok_status();
}

core::Result<std::string> nickname(std::string_view typed) {
    const auto name = visible_form(core::trim(typed));
    if (!name) return core::Failure{"昵称含有不允许的字符"};
    // NFKC can turn an ideographic space into a plain one, so the ends are trimmed again before
    // counting.
    const std::string trimmed(core::trim(*name));
    const auto length = core::utf8_length(trimmed);
    if (length == 0 || length > kLongestNickname) return core::Failure{"昵称需为1到32个字符"};
    return trimmed;
}

}  // namespace auth
