// Names and nicknames: one NFKC form, and nothing that hides, reorders or shows no text.
#include <gtest/gtest.h>

#include "auth/account_rules.h"

namespace service_test {
namespace {

TEST(AccountNames, HiddenAndReorderingCharactersAreRefused) {
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"right-to-left override", "ab\u202Ecd"},
        {"left-to-right mark", "ab\u200Ecd"},
        {"zero-width space", "ab\u200Bcd"},
        {"zero-width joiner", "ab\u200Dcd"},
        {"byte order mark", "\uFEFFabcd"},
        {"word joiner", "ab\u2060cd"},
        {"line separator", "ab\u2028cd"},
        {"only combining marks", "\u0301\u0301\u0301"},
        {"opening with a combining mark", "\u0301abc"},
        {"only non-breaking spaces", "\u00A0\u00A0\u00A0"},
        {"only ideographic spaces", "\u3000\u3000"},
        {"private use", "ab\uE000cd"},
        {"tab", "ab\tcd"},
        {"not UTF-8",
         "ab\xff"
         "cd"},
    };
    for (const auto& [what, text] : refused) {
        // The label printed on failure names the row, since many of these characters are
        // invisible.
        EXPECT_FALSE(auth::login_name(text)) << what;
        EXPECT_FALSE(auth::nickname(text)) << what;
    }
}

TEST(AccountNames, LookAlikeSpellingsBecomeOne) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"\uFF41\uFF4C\uFF49\uFF43\uFF45", "alice"},  // full-width letters
        {"bob\u00A0lee", "bob lee"},                  // a non-breaking space inside
        {"cafe\u0301", "caf\u00E9"},                  // a combining accent after a letter
        {"张三", "张三"},
    };
    for (const auto& [typed, stored] : names) {
        const auto name = auth::login_name(typed);
        // ASSERT stops here on a refused name, because the next line dereferences it.
        ASSERT_TRUE(name) << typed;
        EXPECT_EQ(*name, stored);
    }
    // Outer spaces are treated differently: a login name is refused for them, while a nickname
    // loses them, the non-breaking one included, and keeps its inner space.
    EXPECT_FALSE(auth::login_name(" alice")) << "a name keeps no outer spaces";
    EXPECT_EQ(*auth::nickname("  小 明 \u00A0"), "小 明");
}

}  // namespace
}  // namespace service_test
