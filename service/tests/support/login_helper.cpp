/*
 * Walks the login flow over HTTP as a browser and client would: ask for the QR address, load the
 * login page, post its hidden fields back with a name and password, then trade the code in the
 * redirect for a session. Each step feeds on the answer before it, so the order is fixed. Sign-up
 * and sign-in share this path and differ only in the mode they post. A refused step throws with
 * the response body in the message.
 */
#include "login_helper.h"

#include <stdexcept>

#include "core/text.h"

namespace service_test {

namespace {

// Finds the value by plain text search, so the page must write name and value side by side, in
// that order. The text is returned as it stands, without unescaping, and a missing field gives "".
std::string hidden_value(const std::string& html, const std::string& name) {
    const std::string marker = "name=\"" + name + "\" value=\"";
    const auto start = html.find(marker);
    if (start == std::string::npos) return {};
    const auto end = html.find('"', start + marker.size());
    return html.substr(start + marker.size(), end - start - marker.size());
}

}  // namespace

std::string query_field(const std::string& url, const std::string& name) {
    const auto question = url.find('?');
    if (question == std::string::npos) return {};
    // The search starts at '?', so only a later '#' ends the query. Both "/i?code=7#/p" and
    // "/i#/p?code=7" give "code=7", which matters because the client's return address has a '#'
    // route.
    const auto hash = url.find('#', question);
    const auto query = url.substr(
        question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    auto fields = core::parse_form(query);
    if (!fields) return {};
    const auto it = fields->find(name);
    return it == fields->end() ? std::string() : it->second;
}

LoginPage open_login_page(unsigned short port, const std::string& return_url,
                          const std::string& state) {
    const auto qrcode = http_get(
        port, "/h5_wxapi.php?action=get_qrcode&return_url=" + core::percent_encode(return_url) +
                  "&state=" + core::percent_encode(state));
    const auto answer = qrcode.json();
    if (!answer.value("success", false))
        throw std::runtime_error("get_qrcode failed: " + qrcode.body);
    const std::string address = answer["qrcode_url"];
    const auto path_start = address.find('/', address.find("://") + 3);
    LoginPage page;
    page.page = http_get(port, address.substr(path_start));
    page.return_url = hidden_value(page.page.body, "return_url");
    page.state = hidden_value(page.page.body, "state");
    page.nonce = hidden_value(page.page.body, "nonce");
    return page;
}

HttpResult submit_login_page(unsigned short port, const LoginPage& page, const std::string& mode,
                             const std::string& name, const std::string& password) {
    // The page escapes its hidden values; the ones used here hold no characters that change.
    return post_form(port, "/login",
                     {{"return_url", page.return_url},
                      {"state", page.state},
                      {"nonce", page.nonce},
                      {"mode", mode},
                      {"name", name},
                      {"password", password}});
}

namespace {

SignedIn complete_login(unsigned short port, const std::string& mode, const std::string& name,
                        const std::string& password) {
    const auto page = open_login_page(port);
    const auto redirect = submit_login_page(port, page, mode, name, password);
    const std::string code = query_field(redirect.header("location"), "code");
    // Success needs both the 303 and a code.
    if (redirect.status != 303 || code.empty())
        throw std::runtime_error(mode + " failed: " + redirect.body);
    const auto login = post_form(port, "/h5_wxapi.php", {{"action", "login"}, {"code", code}});
    const auto user = login.json();
    if (!user.value("success", false)) throw std::runtime_error("login failed: " + login.body);
    return {user["openid"], user["userid"], user["session_token"], user};
}

}  // namespace

SignedIn sign_up(unsigned short port, const std::string& name, const std::string& password) {
    return complete_login(port, "signup", name, password);
}

SignedIn sign_in(unsigned short port, const std::string& name, const std::string& password) {
    return complete_login(port, "signin", name, password);
}

}  // namespace service_test
