/*
 * Builds the login page and the refusal page as complete HTML strings; nothing is read or stored
 * here. The view's values are escaped where they enter the markup, and page() then puts the shared
 * head and style around the result. The forms carry the view's return address, state and nonce
 * back to the login address in hidden fields.
 */
#include "handlers/login_html.h"

#include "core/text.h"

namespace handlers {

namespace {

// A raw string, so the quoted font names need no backslashes. The class names must match those
// used in the markup below.
constexpr const char* kStyle = R"css(
body{font-family:"Noto Sans CJK SC","PingFang SC","Microsoft YaHei",sans-serif;background:#f4f6fb;
margin:0;color:#222}
main{max-width:420px;margin:40px auto;padding:0 16px}
h1{color:#1a6df8;font-size:24px;text-align:center}
section{background:#fff;border-radius:12px;padding:16px 20px;margin:16px 0;
box-shadow:0 2px 8px rgba(0,0,0,.06)}
h2{font-size:18px;margin:4px 0 12px}
label{display:block;margin:10px 0 4px;font-size:14px;color:#555}
input[type=text],input[type=password]{width:100%;box-sizing:border-box;padding:10px;font-size:16px;
border:1px solid #ccd;border-radius:8px}
button{margin-top:16px;width:100%;padding:12px;font-size:16px;border:0;border-radius:8px;
background:#1a6df8;color:#fff}
.error{background:#fdecec;color:#c0392b;border-radius:8px;padding:10px 12px}
.notice{background:#eaf6ec;color:#1e7b34;border-radius:8px;padding:10px 12px}
.note{font-size:13px;color:#888;text-align:center}
.back{display:inline-block;margin-top:16px;color:#1a6df8;text-decoration:none}
)css";

// Repeated inside each form because a browser submits only the fields of the form that was sent.
// Escaping keeps a quote in a value from ending the attribute early.
std::string hidden_fields(const LoginPageView& view) {
    return "<input type=\"hidden\" name=\"return_url\" value=\"" +
           core::html_escape(view.return_url) +
           "\"><input type=\"hidden\" name=\"state\" value=\"" + core::html_escape(view.state) +
           "\"><input type=\"hidden\" name=\"nonce\" value=\"" + core::html_escape(view.nonce) +
           "\">";
}

// Referrers stay on this origin: the page's address (return address, state) never leaves with
// the way back to the client, yet the page's own form posts carry its real Origin, not "null".
std::string page(const std::string& title, const std::string& content) {
    // The title is escaped here but the content is not, since it is finished markup. Whoever
    // builds the content must escape the values in it.
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<meta name=\"referrer\" content=\"same-origin\"><title>" +
           core::html_escape(title) + "</title><style>" + kStyle + "</style></head><body><main>" +
           content + "</main></body></html>";
}

}  // namespace

// Three forms post to the same address, and the hidden mode field tells them apart: signin, signup
// or signout_all. Input ids carry the form's prefix because each label points to an id that must
// be unique on the page, while the field names stay the same.
std::string login_page_html(const LoginPageView& view) {
    // The address carries no code, so the program opens its home page still signed out.
    std::string content = "<a class=\"back\" href=\"" + core::html_escape(view.return_url) +
                          "\">← 返回训练营</a><h1>澄岳训练营</h1>";
    // An error and a notice can both appear, and an empty one leaves no box behind. Screen readers
    // announce role alert at once and role status when idle.
    if (!view.message.empty()) {
        content += "<p class=\"error\" role=\"alert\">" + core::html_escape(view.message) + "</p>";
    }
    if (!view.notice.empty()) {
        content += "<p class=\"notice\" role=\"status\">" + core::html_escape(view.notice) + "</p>";
    }
    // The name is filled in again in the sign-in form only, so a user can retry without typing it.
    // Passwords are never sent back.
    const std::string name = core::html_escape(view.name);
    content += "<section><h2>登录</h2><form method=\"post\" action=\"/login\">" +
               hidden_fields(view) +
               "<input type=\"hidden\" name=\"mode\" value=\"signin\">"
               "<label for=\"signin-name\">用户名</label>"
               "<input type=\"text\" id=\"signin-name\" name=\"name\" autocomplete=\"username\" "
               "required value=\"" +
               name +
               "\">"
               "<label for=\"signin-password\">密码</label>"
               "<input type=\"password\" id=\"signin-password\" name=\"password\" "
               "autocomplete=\"current-password\" required>"
               "<button type=\"submit\">登录</button></form></section>";
    // The new-password hint tells a password manager to offer a fresh password instead of filling
    // in a saved one. The nickname is the one visible field without required, as it may be left
    // empty.
    content +=
        "<section><h2>注册新账号</h2><form method=\"post\" action=\"/login\">" +
        hidden_fields(view) +
        "<input type=\"hidden\" name=\"mode\" value=\"signup\">"
        "<label for=\"signup-name\">用户名（2到32个字符）</label>"
        "<input type=\"text\" id=\"signup-name\" name=\"name\" autocomplete=\"username\" required>"
        "<label for=\"signup-password\">密码（至少8个字符）</label>"
        "<input type=\"password\" id=\"signup-password\" name=\"password\" "
        "autocomplete=\"new-password\" required>"
        "<label for=\"signup-nickname\">昵称（可选，默认与用户名相同）</label>"
        "<input type=\"text\" id=\"signup-nickname\" name=\"nickname\">"
        "<button type=\"submit\">注册并登录</button></form></section>";
    // Asks for name and password because the page holds no session token that could identify the
    // user.
    content += "<section><h2>退出所有设备</h2><form method=\"post\" action=\"/login\">" +
               hidden_fields(view) +
               "<input type=\"hidden\" name=\"mode\" value=\"signout_all\">"
               "<label for=\"signout-name\">用户名</label>"
               "<input type=\"text\" id=\"signout-name\" name=\"name\" autocomplete=\"username\" "
               "required>"
               "<label for=\"signout-password\">密码</label>"
               "<input type=\"password\" id=\"signout-password\" name=\"password\" "
               "autocomplete=\"current-password\" required>"
               "<button type=\"submit\">退出所有设备上的登录</button></form></section>";
    content += "<p class=\"note\">账号保存在本机服务中，密码只以加盐哈希保存。</p>";
    return page("澄岳训练营 · 登录", content);
}

// Takes just a message and offers no form or link back: there is no return address here to link
// to, so the text sends the user back to the program to start again.
std::string refused_page_html(const std::string& message) {
    return page("澄岳训练营 · 无法登录",
                "<h1>澄岳训练营</h1><section><h2>无法登录</h2><p class=\"error\">" +
                    core::html_escape(message) +
                    "</p><p>请回到训练营程序，重新点击登录。</p></section>");
}

}  // namespace handlers
