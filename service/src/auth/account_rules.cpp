#include "auth/account_rules.h"

#include "core/text.h"

namespace auth {

namespace {
constexpr std::size_t kShortestName = 2;
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kShortestPassword = 8;
constexpr std::size_t kLongestPassword = 128;
constexpr std::size_t kLongestNickname = 32;

bool plain_text(std::string_view text) {
    return core::is_valid_utf8(text) && !core::has_control_characters(text);
}
}  // namespace

core::Status check_login_name(std::string_view name) {
    if (!plain_text(name) || name != core::trim(name))
        return core::Failure{"用户名含有不允许的字符"};
    const auto length = core::utf8_length(name);
    if (length < kShortestName || length > kLongestName)
        return core::Failure{"用户名需为2到32个字符"};
    return core::ok_status();
}

core::Status check_password(std::string_view password) {
    if (!plain_text(password)) return core::Failure{"密码含有不允许的字符"};
    const auto length = core::utf8_length(password);
    if (length < kShortestPassword) return core::Failure{"密码至少需要8个字符"};
    if (length > kLongestPassword) return core::Failure{"密码不能超过128个字符"};
    return core::ok_status();
}

core::Status check_nickname(std::string_view nickname) {
    if (!plain_text(nickname)) return core::Failure{"昵称含有不允许的字符"};
    const auto length = core::utf8_length(nickname);
    if (length == 0 || length > kLongestNickname) return core::Failure{"昵称需为1到32个字符"};
    return core::ok_status();
}

}  // namespace auth
