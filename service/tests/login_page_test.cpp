// The login page always offers the way back to the program, without a code.
#include <gtest/gtest.h>

#include "handlers/login_html.h"

namespace service_test {
namespace {

TEST(LoginPage, LinksBackToTheReturnAddressWithoutACode) {
    const std::string page = handlers::login_page_html(
        {"http://127.0.0.1:18888/index.html#/pages/index/index?a=1&b=\"2\"", "st", "n", "", ""});
    EXPECT_NE(page.find("<a class=\"back\" href=\"http://127.0.0.1:18888/index.html#/pages/index/"
                        "index?a=1&amp;b=&quot;2&quot;\">"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("返回训练营"), std::string::npos);
}

}  // namespace
}  // namespace service_test
