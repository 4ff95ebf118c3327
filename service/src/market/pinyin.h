#pragma once

#include <string>
#include <string_view>

namespace market {

// Lower-case pinyin initials of a stock name, as searched by the client: 平安银行 → payh,
// 万科A → wka, *ST国华 → *stgh. Letters and digits are kept; other signs but '*' are dropped.
std::string pinyin_initials(std::string_view utf8_name);

}  // namespace market
