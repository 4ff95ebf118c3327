// The login's edges: where it may return to, who may post its form, which Host it answers,
// how sessions end, how guessing is slowed, and who may read the database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "auth/page_nonce.h"
#include "core/text.h"
#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

class LoginHardening : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "data" / "service.db"};
    unsigned short port() const { return service.port(); }
};

TEST_F(LoginHardening, OnlyTheShellsPortsAndConfiguredOriginsReceiveALogin) {
    const std::vector<std::pair<std::string, bool>> urls = {
        {"http://127.0.0.1:18888/index.html#/pages/index/index", true},
        {"http://127.0.0.1:18899/index.html", true},
        {"http://127.0.0.1:31337/index.html", false},
        {"http://127.0.0.1:18900/index.html", false},
        {"http://127.0.0.1:8780/index.html", false},
        {"http://localhost:18888/index.html", false},
        {"http://localhost:31337/index.html", false},
    };
    for (const auto& [url, allowed] : urls) {
        const auto qrcode = http_get(
            port(), "/h5_wxapi.php?action=get_qrcode&return_url=" + core::percent_encode(url));
        EXPECT_EQ(qrcode.json().value("success", false), allowed) << url;
        const auto page =
            http_get(port(), "/login?state=x&return_url=" + core::percent_encode(url));
        EXPECT_EQ(page.status, allowed ? 200u : 400u) << url;
    }
}

TEST_F(LoginHardening, TheFormIsRefusedFromAnOpaqueOrForeignOrigin) {
    const auto page = open_login_page(port());
    const std::map<std::string, std::string> form = {{"return_url", page.return_url},
                                                     {"state", page.state},
                                                     {"nonce", page.nonce},
                                                     {"mode", "signup"},
                                                     {"name", "mallory"},
                                                     {"password", "correct horse 1"}};
    for (const std::string origin : {"null", "https://evil.example", "http://127.0.0.1:18888"}) {
        const auto answer = post_form(port(), "/login", form, {{"Origin", origin}});
        EXPECT_EQ(answer.status, 403u) << origin;
        EXPECT_TRUE(answer.header("location").empty()) << origin;
    }
    const auto own = post_form(port(), "/login", form,
                               {{"Origin", "http://127.0.0.1:" + std::to_string(port())}});
    EXPECT_EQ(own.status, 303u);
}

TEST_F(LoginHardening, CallsForAnotherHostNameAreRefused) {
    const std::string served = ":" + std::to_string(port());
    for (const std::string& host :
         std::vector<std::string>{"evil.example" + served, "evil.example", "127.0.0.2" + served}) {
        for (const std::string target : {"/login?state=x&return_url=x", "/marquee.php"}) {
            const auto answer = http_get(port(), target, {{"Host", host}});
            EXPECT_EQ(answer.status, 421u) << host << target;
        }
    }
    for (const std::string host :
         {"127.0.0.1" + served, "localhost" + served, "LOCALHOST" + served}) {
        EXPECT_EQ(http_get(port(), "/marquee.php", {{"Host", host}}).status, 200u) << host;
    }
}

TEST_F(LoginHardening, LogoutEndsThatSessionOnly) {
    const auto first = sign_up(port(), "leaver");
    const auto second = sign_in(port(), "leaver");
    const auto read = [&](const SignedIn& session) {
        return http_get(port(), "/new_setting.php?openid=" + session.openid,
                        session.token_header());
    };
    const auto out =
        post_json(port(), "/session_logout.php", {{"openid", first.openid}}, first.token_header());
    EXPECT_TRUE(out.json().value("success", false)) << out.body;
    EXPECT_EQ(read(first).status, 401u);
    EXPECT_EQ(read(second).status, 200u);
    EXPECT_TRUE(
        post_json(port(), "/session_logout.php", {{"openid", first.openid}}, first.token_header())
            .json()
            .value("success", false))
        << "ending an ended session is no error";
}

TEST_F(LoginHardening, SigningOutEverywhereEndsEverySessionOfTheAccount) {
    const auto first = sign_up(port(), "traveller", "correct horse 1");
    const auto second = sign_in(port(), "traveller", "correct horse 1");
    const auto bystander = sign_up(port(), "bystander");
    const auto page = open_login_page(port());
    const auto wrong =
        submit_login_page(port(), page, "signout_all", "traveller", "wrong password");
    EXPECT_NE(wrong.body.find("用户名或密码错误"), std::string::npos);
    const auto done =
        submit_login_page(port(), page, "signout_all", "traveller", "correct horse 1");
    EXPECT_EQ(done.status, 200u);
    EXPECT_NE(done.body.find("已退出所有设备上的登录"), std::string::npos);
    for (const auto& session : {first, second}) {
        EXPECT_EQ(
            http_get(port(), "/new_setting.php?openid=" + session.openid, session.token_header())
                .status,
            401u);
    }
    EXPECT_EQ(
        http_get(port(), "/new_setting.php?openid=" + bystander.openid, bystander.token_header())
            .status,
        200u);
    EXPECT_NO_THROW(sign_in(port(), "traveller", "correct horse 1"));
}

TEST_F(LoginHardening, RepeatedWrongPasswordsAreToldToWait) {
    sign_up(port(), "target", "correct horse 1");
    std::string last;
    for (int i = 0; i < 7; ++i) {
        const auto page = open_login_page(port());
        last =
            submit_login_page(port(), page, "signin", "target", "guess " + std::to_string(i)).body;
    }
    EXPECT_NE(last.find("尝试次数过多，请稍后再试"), std::string::npos);
    const auto page = open_login_page(port());
    const auto right = submit_login_page(port(), page, "signin", "target", "correct horse 1");
    EXPECT_TRUE(right.header("location").empty()) << "a blocked try is not checked";
    EXPECT_NO_THROW(sign_up(port(), "someone else"));
}

TEST_F(LoginHardening, NamesThatHideOrReorderTextAreRefusedOnSignUp) {
    for (const std::string name : {"ad\u202Emin", "ad\u200Bmin", "\u00A0\u00A0\u00A0"}) {
        const auto page = open_login_page(port());
        const auto answer = submit_login_page(port(), page, "signup", name, "correct horse 1");
        EXPECT_TRUE(answer.header("location").empty()) << name;
        EXPECT_NE(answer.body.find("用户名含有不允许的字符"), std::string::npos) << name;
    }
    sign_up(port(), "\uFF41\uFF44\uFF4D\uFF49\uFF4E");  // full-width "admin"
    EXPECT_NO_THROW(sign_in(port(), "admin"));
}

TEST_F(LoginHardening, TheDatabaseAndItsFolderAreTheOwnersAlone) {
    sign_up(port(), "private");
    struct stat info {};
    ASSERT_EQ(stat((dir.path() / "data").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* file : {"service.db", "service.db-wal"}) {
        ASSERT_EQ(stat((dir.path() / "data" / file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

TEST(PageNonces, OnlyAnUnchangedNonceOfThisServiceWithinItsTimePasses) {
    const auth::PageNonces nonces(std::string(32, 'k'));
    const std::string nonce = nonces.make(2000);
    EXPECT_TRUE(nonces.valid(nonce, 1999));
    EXPECT_FALSE(nonces.valid(nonce, 2000)) << "expired";
    const auto dot = nonce.find('.');
    EXPECT_FALSE(nonces.valid("9999" + nonce.substr(dot), 1999)) << "expiry changed";
    EXPECT_FALSE(nonces.valid(auth::PageNonces(std::string(32, 'x')).make(2000), 1999))
        << "another key";
    for (const std::string bad : {"", "made-up", ".", "1.2.3", "2000..x"}) {
        EXPECT_FALSE(nonces.valid(bad, 1999)) << bad;
    }
}

}  // namespace
}  // namespace service_test
