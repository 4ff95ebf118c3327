#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "http_client.h"

namespace service_test {

constexpr const char* kClientReturnUrl = "http://127.0.0.1:18888/index.html#/pages/index/index";

struct LoginPage {
    HttpResult page;
    std::string return_url;
    std::string state;
    std::string nonce;
};

// "get_qrcode", then the login page its address points to.
LoginPage open_login_page(unsigned short port, const std::string& return_url = kClientReturnUrl,
                          const std::string& state = "client-state-1");
HttpResult submit_login_page(unsigned short port, const LoginPage& page, const std::string& mode,
                             const std::string& name, const std::string& password);
// The value of one query field in an address ("" when absent).
std::string query_field(const std::string& url, const std::string& name);

struct SignedIn {
    std::string openid;
    std::string userid;
    std::string token;
    nlohmann::json user;
    std::map<std::string, std::string> token_header() const { return {{"X-Session-Token", token}}; }
};

// Sign-up on the login page, then the code exchange: the whole flow the client drives.
SignedIn sign_up(unsigned short port, const std::string& name,
                 const std::string& password = "correct horse 1");
SignedIn sign_in(unsigned short port, const std::string& name,
                 const std::string& password = "correct horse 1");

}  // namespace service_test
