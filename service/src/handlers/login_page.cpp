/*
 * Serves the sign-in page and turns a good form post into a redirect back to the client with a
 * short-lived login code. A GET checks the return address and state, then shows a form holding a
 * signed nonce; the POST checks both again, then origin and nonce, before it looks at the mode.
 * Mistakes a user can mend show the form again with a message, while a bad address, state or
 * origin ends on a page without it. Both routes share one nonce signer and one throttle.
 */
#include <memory>

#include "auth/account_rules.h"
#include "auth/login_throttle.h"
#include "auth/page_nonce.h"
#include "auth/passwords.h"
#include "auth/return_url.h"
#include "auth/secrets.h"
#include "core/log.h"
#include "core/text.h"
#include "handlers/context.h"
#include "handlers/login_html.h"
#include "handlers/user_record.h"
#include "server/router.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

constexpr std::int64_t kNonceSeconds = 30 * 60;
// The client has 300 seconds after the redirect to trade the code in.
constexpr std::int64_t kCodeSeconds = 5 * 60;
// Counted in bytes, so a state of Chinese characters at three bytes each fits 85 of them.
constexpr std::size_t kLongestState = 256;

// What the page's routes keep between calls.
struct LoginPageState {
    // Held by reference for as long as the routes exist, so the context must outlive the router's
    // handlers.
    ServiceContext& context;
    auth::PageNonces nonces;
    auth::LoginThrottle throttle;
};

// A fresh page with a new signed nonce: a form post without a live one is refused.
Response page_with(LoginPageState& page, LoginPageView view) {
    view.nonce = page.nonces.make(page.context.now() + kNonceSeconds);
    return server::html_reply(login_page_html(view));
}

// For requests that another try at the form cannot mend. No nonce is made and nothing from the
// request is carried on.
Response refused(const std::string& message, unsigned status = 400) {
    return server::html_reply(refused_page_html(message), status);
}

// No value means the state must be refused; an empty one is replaced by a random token, so the
// page and the redirect have a state to carry.
std::optional<std::string> checked_state(std::string_view state) {
    if (state.size() > kLongestState || !core::is_valid_utf8(state) ||
        core::has_control_characters(state)) {
        return std::nullopt;
    }
    return state.empty() ? auth::random_token(12) : std::string(state);
}

Response show_page(LoginPageState& page, const Request& request) {
    const std::string return_url(request.fields.text("return_url").value_or(""));
    if (!auth::check_return_url(return_url, page.context.client_origins))
        return refused("登录返回地址无效");
    const auto state = checked_state(request.fields.text("state").value_or(""));
    if (!state) return refused("登录参数无效");
    return page_with(page, {return_url, *state, "", "", "", ""});
}

// The page's own origin, or the one the browser used to reach it (the Host is checked before
// any handler runs). "null" comes from sandboxed frames and data: pages, never from this page.
bool same_origin(const ServiceContext& context, const Request& request) {
    // A request that names no origin passes here and still has to bring a live nonce in
    // submit_page.
    if (request.origin.empty()) return true;
    return request.origin == context.public_url || request.origin == "http://" + request.host;
}

// The cheap checks come first and the slow hash last, so a bad name, password or nickname costs no
// hashing. Each failure carries text that submit_page shows above the form.
core::Result<std::int64_t> sign_up(ServiceContext& context, std::string_view typed_name,
                                   std::string_view password, std::string_view nickname_field) {
    const auto name = auth::login_name(typed_name);
    if (!name) return core::Failure{name.error()};
    if (auto status = auth::check_password(password); !status) return core::Failure{status.error()};
    // A nickname of nothing but spaces counts as missing, and the checked login name takes its
    // place. Either one still goes through the nickname rules.
    const auto nickname =
        auth::nickname(core::trim(nickname_field).empty() ? *name : nickname_field);
    if (!nickname) return core::Failure{nickname.error()};
    const auto hash = auth::hash_password(password);
    if (!hash) return core::Failure{"注册失败，请稍后再试"};
    auto user = context.store.accounts->create_account(
        {auth::new_openid(), *name, *hash, *nickname, std::string(kDefaultAvatar),
         std::string(kDefaultSlogan), default_stock_pool_json(), context.now()});
    if (!user) return core::Failure{user.error()};
    logs::info("account_created", {{"userid", user->userid}});
    return user->id;
}

// The account behind a name and password. Failures earn waits per name and per address.
core::Result<std::int64_t> sign_in(LoginPageState& page, const Request& request,
                                   std::string_view typed_name, std::string_view password) {
    // One text for an unknown name and a wrong password, so the answer does not tell which names
    // exist.
    const core::Failure wrong{"用户名或密码错误"};
    const auto name = auth::login_name(typed_name);
    // Returns before the throttle is touched, so such a try adds no wait. The length limit also
    // keeps huge passwords away from the hash.
    if (!name || password.empty() || password.size() > 1024) return wrong;
    const std::int64_t now = page.context.now();
    // Asked before the lookup and the hash, so a caller who has to wait costs neither.
    if (page.throttle.wait_seconds(*name, request.peer_address, now) > 0)
        return core::Failure{"尝试次数过多，请稍后再试"};
    const auto secret = page.context.store.accounts->find_login(*name);
    // Without an account there is no hash to check. Spending the same effort keeps the response
    // time from giving that away.
    if (!secret) auth::spend_verification_time(password);
    if (!secret || !auth::verify_password(secret->password_hash, password)) {
        page.throttle.failed(*name, request.peer_address, now);
        logs::warn("sign_in_failed", {{"address", request.peer_address}});
        return wrong;
    }
    page.throttle.succeeded(*name);
    return secret->user_id;
}

// Asks for the name and password again instead of a session, and goes through sign_in, so wrong
// tries here count toward the same waits.
Response sign_out_everywhere(LoginPageState& page, const Request& request, LoginPageView view) {
    const auto user =
        sign_in(page, request, view.name, request.fields.text("password").value_or(""));
    if (!user) {
        view.message = user.error();
        return page_with(page, view);
    }
    page.context.store.accounts->revoke_user_sessions(*user);
    logs::info("sessions_revoked", {{"user", std::to_string(*user)}});
    view.notice = "已退出所有设备上的登录";
    return page_with(page, view);
}

// The order matters: the return address and state are checked first because every later reply
// carries them. The nonce comes before the mode, so a stale form cannot create an account or
// revoke sessions.
Response submit_page(LoginPageState& page, const Request& request) {
    ServiceContext& context = page.context;
    const std::string return_url(request.fields.text("return_url").value_or(""));
    if (!auth::check_return_url(return_url, context.client_origins))
        return refused("登录返回地址无效");
    const auto state = checked_state(request.fields.text("state").value_or(""));
    if (!state) return refused("登录参数无效");
    if (!same_origin(context, request)) return refused("请求来源不被允许", 403);
    const std::string name(request.fields.text("name").value_or(""));
    LoginPageView view{return_url, *state, "", "", name, ""};
    // The new page keeps the typed name, but the view has no field for the password, which must be
    // typed again.
    if (!page.nonces.valid(request.fields.text("nonce").value_or(""), context.now())) {
        view.message = "页面已过期，请重新提交";
        return page_with(page, view);
    }
    const auto mode = request.fields.text("mode").value_or("");
    const auto password = request.fields.text("password").value_or("");
    if (mode == "signout_all") return sign_out_everywhere(page, request, view);
    // Stands as the answer when the mode is neither of the two below.
    core::Result<std::int64_t> user = core::Failure{"请选择登录或注册"};
    if (mode == "signup") {
        user = sign_up(context, name, password, request.fields.text("nickname").value_or(""));
    } else if (mode == "signin") {
        user = sign_in(page, request, name, password);
    }
    if (!user) {
        view.message = user.error();
        return page_with(page, view);
    }
    const std::string code = auth::random_token();
    // The store gets only the hash; the code itself leaves in the redirect.
    context.store.accounts->save_login_code(auth::secret_hash(code), *user,
                                            context.now() + kCodeSeconds);
    return server::redirect_reply(auth::with_login_result(return_url, code, *state));
}

}  // namespace

void add_login_page_routes(server::Router& router, ServiceContext& context) {
    // Shared by both handlers, so the POST can check a nonce that the GET signed.
    auto page = std::make_shared<LoginPageState>(context);
    router.on_get("login", [page](const Request& r) { return show_page(*page, r); });
    // Signing up and in hash passwords.
    router.on_slow_post("login", [page](const Request& r) { return submit_page(*page, r); });
}

}  // namespace handlers
