// The login through the service's own page, and who may call what with a session token.
#include <gtest/gtest.h>

#include <regex>

#include "core/text.h"
#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

class LoginFlow : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db"};
    unsigned short port() const { return service.port(); }
};

TEST_F(LoginFlow, SignUpReturnsToTheClientWithCodeAndStateBeforeTheRoute) {
    const auto page = open_login_page(port(), kClientReturnUrl, "s-42");
    ASSERT_EQ(page.page.status, 200u);
    EXPECT_NE(page.page.body.find("注册新账号"), std::string::npos);
    EXPECT_FALSE(page.nonce.empty());

    const auto redirect = submit_login_page(port(), page, "signup", "alice", "correct horse 1");
    ASSERT_EQ(redirect.status, 303u) << redirect.body;
    const std::string location = redirect.header("location");
    EXPECT_TRUE(std::regex_match(
        location,
        std::regex(
            R"(http://127\.0\.0\.1:18888/index\.html\?code=[A-Za-z0-9_-]+&state=s-42#/pages/index/index)")))
        << location;

    const auto login = post_form(port(), "/h5_wxapi.php",
                                 {{"action", "login"}, {"code", query_field(location, "code")}});
    const auto user = login.json();
    ASSERT_TRUE(user.value("success", false)) << login.body;
    EXPECT_TRUE(std::regex_match(user["userid"].get<std::string>(), std::regex(R"(k_\d+)")));
    EXPECT_FALSE(user["openid"].get<std::string>().empty());
    EXPECT_EQ(user["nickname"], "alice");
    EXPECT_EQ(user["avatar_url"], "/static/img/tou.png");
    EXPECT_EQ(user["trainCount"], 0);
    EXPECT_EQ(user["level"], 1);
    EXPECT_EQ(user["stocks"].size(), 3u);
    EXPECT_EQ(user["stocks"][0]["code"], "000001.SZ");
    EXPECT_GE(user["session_token"].get<std::string>().size(), 40u);
}

TEST_F(LoginFlow, ACodeWorksOnlyOnce) {
    const auto page = open_login_page(port());
    const auto redirect = submit_login_page(port(), page, "signup", "bob", "correct horse 1");
    const std::string code = query_field(redirect.header("location"), "code");
    const auto first = post_form(port(), "/h5_wxapi.php", {{"action", "login"}, {"code", code}});
    const auto second = post_form(port(), "/h5_wxapi.php", {{"action", "login"}, {"code", code}});
    EXPECT_TRUE(first.json().value("success", false));
    EXPECT_EQ(second.status, 200u);
    EXPECT_FALSE(second.json().value("success", true));
    EXPECT_FALSE(second.json().value("message", "").empty());
    EXPECT_FALSE(second.json().contains("session_token"));
}

TEST_F(LoginFlow, SignInChecksThePassword) {
    sign_up(port(), "carol", "first password");
    EXPECT_NO_THROW(sign_in(port(), "carol", "first password"));
    const auto page = open_login_page(port());
    const auto wrong = submit_login_page(port(), page, "signin", "carol", "another password");
    EXPECT_EQ(wrong.status, 200u);
    EXPECT_NE(wrong.body.find("用户名或密码错误"), std::string::npos);
    EXPECT_TRUE(wrong.header("location").empty());
}

TEST_F(LoginFlow, ATakenNameIsRefused) {
    sign_up(port(), "dave");
    const auto page = open_login_page(port());
    const auto again = submit_login_page(port(), page, "signup", "DAVE", "correct horse 2");
    EXPECT_NE(again.body.find("用户名已被使用"), std::string::npos);
    EXPECT_TRUE(again.header("location").empty());
}

TEST_F(LoginFlow, ForeignReturnAddressesAreRefused) {
    const char* const foreign[] = {
        "https://evil.example/index.html#/pages/index/index",
        "http://127.0.0.1.evil.example:18888/index.html",
        "http://evil.example@127.0.0.1:18888/index.html",
        "http://127.0.0.1:18888@evil.example/index.html",
        "http://127.0.0.1:18888evil/index.html",
        "http://127.0.0.1/index.html",
        "javascript:alert(1)//127.0.0.1:18888/",
        "//evil.example/index.html",
        "http://127.0.0.1:18888\\@evil.example/",
    };
    for (const std::string url : foreign) {
        const auto qrcode = http_get(
            port(), "/h5_wxapi.php?action=get_qrcode&return_url=" + core::percent_encode(url));
        EXPECT_EQ(qrcode.status, 200u) << url;
        EXPECT_FALSE(qrcode.json().value("success", true)) << url;
        const auto page =
            http_get(port(), "/login?state=x&return_url=" + core::percent_encode(url));
        EXPECT_EQ(page.status, 400u) << url;
        EXPECT_NE(page.body.find("登录返回地址无效"), std::string::npos) << url;
    }
}

TEST_F(LoginFlow, AFormPostedWithoutThePagesNonceIsRefused) {
    auto page = open_login_page(port());
    LoginPage forged = page;
    forged.nonce = "made-up";
    const auto refused = submit_login_page(port(), forged, "signup", "eve", "correct horse 1");
    EXPECT_TRUE(refused.header("location").empty());
    EXPECT_NE(refused.body.find("页面已过期"), std::string::npos);

    const auto used = submit_login_page(port(), page, "signup", "frank", "correct horse 1");
    EXPECT_EQ(used.status, 303u);
}

TEST_F(LoginFlow, CallsNamingAnotherUserOrCarryingNoValidTokenAreRefused) {
    const auto alice = sign_up(port(), "alice2");
    const auto bob = sign_up(port(), "bob2");
    struct Call {
        const char* what;
        std::function<HttpResult(const std::string& openid,
                                 const std::map<std::string, std::string>&)>
            send;
    };
    const std::vector<Call> calls = {
        {"settings read",
         [&](auto& openid, auto& h) {
             return http_get(port(), "/new_setting.php?openid=" + openid, h);
         }},
        {"records read",
         [&](auto& openid, auto& h) {
             return post_json(port(), "/new_allResults.php",
                              {{"action", "read"}, {"openid", openid}}, h);
         }},
        {"user upload",
         [&](auto& openid, auto& h) {
             return post_form(port(), "/newlogout.php",
                              {{"openid", openid}, {"rawData", R"({"nickname":"x"})"}}, h);
         }},
        {"account deletion",
         [&](auto& openid, auto& h) {
             return post_json(port(), "/del_user.php", {{"openid", openid}}, h);
         }},
        {"sign status",
         [&](auto& openid, auto& h) {
             return http_get(port(), "/signin/signin/getsignstatus.php?openid=" + openid, h);
         }},
    };
    const std::map<std::string, std::string> no_token,
        unknown_token = {{"X-Session-Token", "not-a-token"}};
    for (const auto& call : calls) {
        for (const auto& [label, openid, headers] :
             {std::tuple{"foreign openid", bob.openid, alice.token_header()},
              std::tuple{"no token", alice.openid, no_token},
              std::tuple{"unknown token", alice.openid, unknown_token}}) {
            const auto answer = call.send(openid, headers);
            EXPECT_EQ(answer.status, 401u) << call.what << " / " << label;
            EXPECT_EQ(answer.json(),
                      nlohmann::json::parse(
                          R"({"success":false,"code":401,"message":"登录已过期，请重新登录"})"))
                << call.what << " / " << label;
        }
    }
    // Nothing of bob's changed, and his own calls still work.
    const auto settings =
        http_get(port(), "/new_setting.php?openid=" + bob.openid, bob.token_header());
    EXPECT_TRUE(settings.json().value("success", false));
    EXPECT_NO_THROW(sign_in(port(), "bob2"));
}

TEST_F(LoginFlow, TheUploadedUserRecordKeepsTheServicesIdentityAndLevel) {
    const auto alice = sign_up(port(), "alice3");
    const nlohmann::json raw = {{"openid", "someone-else"},
                                {"userid", "k_1"},
                                {"level", 99},
                                {"nickname", "新昵称"},
                                {"slogan", "稳中求进"},
                                {"trainCount", 5},
                                {"wealth", 1010.5},
                                {"stocks", {{{"name", "万科A"}, {"code", "000002.SZ"}}}}};
    const auto upload =
        post_form(port(), "/newlogout.php", {{"openid", alice.openid}, {"rawData", raw.dump()}},
                  alice.token_header());
    EXPECT_TRUE(upload.json().value("success", false)) << upload.body;
    const auto again = sign_in(port(), "alice3");
    EXPECT_EQ(again.openid, alice.openid);
    EXPECT_EQ(again.userid, alice.userid);
    EXPECT_EQ(again.user["level"], 1);
    EXPECT_EQ(again.user["nickname"], "新昵称");
    EXPECT_EQ(again.user["slogan"], "稳中求进");
    EXPECT_EQ(again.user["trainCount"], 5);
    EXPECT_DOUBLE_EQ(again.user["wealth"].get<double>(), 1010.5);
    EXPECT_EQ(again.user["stocks"][0]["name"], "万科A");

    const auto bad = post_form(port(), "/newlogout.php",
                               {{"openid", alice.openid}, {"rawData", R"({"trainCount":"many"})"}},
                               alice.token_header());
    EXPECT_FALSE(bad.json().value("success", true));
    EXPECT_EQ(sign_in(port(), "alice3").user["trainCount"], 5);
}

TEST_F(LoginFlow, PlayerInfoShowsPublicProfilesOfUsersAndBots) {
    const auto alice = sign_up(port(), "alice4");
    const auto bob = sign_up(port(), "bob4");
    const auto about_bob = post_json(port(), "/news/getplayersInfo.php", {{"openid", bob.openid}},
                                     alice.token_header());
    ASSERT_TRUE(about_bob.json().value("success", false)) << about_bob.body;
    EXPECT_EQ(about_bob.json()["data"]["nickname"], "bob4");
    EXPECT_FALSE(about_bob.json()["data"].contains("stocks"));
    const auto bot =
        post_json(port(), "/news/getplayersInfo.php", {{"openid", "bot_5"}}, alice.token_header());
    EXPECT_TRUE(bot.json().value("success", false));
    EXPECT_FALSE(bot.json()["data"]["nickname"].get<std::string>().empty());
    const auto anonymous = post_json(port(), "/news/getplayersInfo.php", {{"openid", bob.openid}});
    EXPECT_EQ(anonymous.status, 401u);
}

TEST_F(LoginFlow, ADeletedAccountLosesItsSessionsAndData) {
    const auto alice = sign_up(port(), "alice5");
    post_json(
        port(), "/new_allResults.php",
        {{"action", "append"},
         {"openid", alice.openid},
         {"userid", alice.userid},
         {"result",
          nlohmann::json{{"session_id", "1700000000-abcde"}, {"openid", alice.openid}}.dump()}},
        alice.token_header());
    const auto deleted =
        post_json(port(), "/del_user.php", {{"openid", alice.openid}}, alice.token_header());
    EXPECT_TRUE(deleted.json().value("success", false));
    EXPECT_EQ(
        http_get(port(), "/new_setting.php?openid=" + alice.openid, alice.token_header()).status,
        401u);
    EXPECT_THROW(sign_in(port(), "alice5"), std::runtime_error);
    const auto fresh = sign_up(port(), "alice5");
    const auto book =
        post_json(port(), "/new_allResults.php", {{"action", "read"}, {"openid", fresh.openid}},
                  fresh.token_header());
    EXPECT_EQ(book.json()["allResults"], "{}");
}

class ConfiguredOrigin : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db",
                           {"--no-demo", "--client-origin", "https://app.example.com"}};
};

TEST_F(ConfiguredOrigin, LoginsMayReturnToAConfiguredClientOrigin) {
    const auto page = open_login_page(service.port(),
                                      "https://app.example.com/index.html#/pages/index/index", "z");
    const auto redirect =
        submit_login_page(service.port(), page, "signup", "henry", "correct horse 1");
    EXPECT_EQ(redirect.status, 303u);
    EXPECT_EQ(redirect.header("location").rfind("https://app.example.com/index.html?code=", 0), 0u);
}

}  // namespace
}  // namespace service_test
