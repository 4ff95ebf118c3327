#include "auth/account_rules.h"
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
constexpr std::int64_t kCodeSeconds = 5 * 60;
constexpr std::size_t kLongestState = 256;

// A fresh page with a new single-use nonce: a form post without it is refused, so another site
// cannot sign the browser into an account of its choosing.
Response page_with(ServiceContext& context, LoginPageView view) {
    view.nonce = auth::random_token(24);
    context.store.accounts->save_page_nonce(auth::secret_hash(view.nonce),
                                            context.now() + kNonceSeconds);
    return server::html_reply(login_page_html(view));
}

Response refused(const std::string& message, unsigned status = 400) {
    return server::html_reply(refused_page_html(message), status);
}

std::optional<std::string> checked_state(std::string_view state) {
    if (state.size() > kLongestState || !core::is_valid_utf8(state) ||
        core::has_control_characters(state)) {
        return std::nullopt;
    }
    return state.empty() ? auth::random_token(12) : std::string(state);
}

Response show_page(ServiceContext& context, const Request& request) {
    const std::string return_url(request.fields.text("return_url").value_or(""));
    if (!auth::check_return_url(return_url, context.client_origins))
        return refused("登录返回地址无效");
    const auto state = checked_state(request.fields.text("state").value_or(""));
    if (!state) return refused("登录参数无效");
    return page_with(context, {return_url, *state, "", "", ""});
}

// The page's own origin, or the one the browser used to reach it.
bool same_origin(ServiceContext& context, const Request& request) {
    if (request.origin.empty() || request.origin == "null") return true;
    return request.origin == context.public_url || request.origin == "http://" + request.host;
}

core::Result<std::int64_t> sign_up(ServiceContext& context, std::string_view name,
                                   std::string_view password, std::string_view nickname_field) {
    if (auto status = auth::check_login_name(name); !status) return core::Failure{status.error()};
    if (auto status = auth::check_password(password); !status) return core::Failure{status.error()};
    const std::string nickname(core::trim(nickname_field).empty() ? name
                                                                  : core::trim(nickname_field));
    if (auto status = auth::check_nickname(nickname); !status) return core::Failure{status.error()};
    const auto hash = auth::hash_password(password);
    if (!hash) return core::Failure{"注册失败，请稍后再试"};
    auto user = context.store.accounts->create_account(
        {auth::new_openid(), std::string(name), *hash, nickname, std::string(kDefaultAvatar),
         std::string(kDefaultSlogan), default_stock_pool_json(), context.now()});
    if (!user) return core::Failure{user.error()};
    logs::info("account_created", {{"userid", user->userid}});
    return user->id;
}

core::Result<std::int64_t> sign_in(ServiceContext& context, std::string_view name,
                                   std::string_view password) {
    const core::Failure wrong{"用户名或密码错误"};
    if (!auth::check_login_name(name) || password.empty() || password.size() > 1024) return wrong;
    const auto secret = context.store.accounts->find_login(name);
    if (!secret) {
        auth::spend_verification_time(password);
        return wrong;
    }
    if (!auth::verify_password(secret->password_hash, password)) return wrong;
    return secret->user_id;
}

Response submit_page(ServiceContext& context, const Request& request) {
    const std::string return_url(request.fields.text("return_url").value_or(""));
    if (!auth::check_return_url(return_url, context.client_origins))
        return refused("登录返回地址无效");
    const auto state = checked_state(request.fields.text("state").value_or(""));
    if (!state) return refused("登录参数无效");
    if (!same_origin(context, request)) return refused("请求来源不被允许", 403);
    const std::string name(request.fields.text("name").value_or(""));
    LoginPageView view{return_url, *state, "", "", name};
    const auto nonce = request.fields.text("nonce").value_or("");
    if (nonce.empty() || nonce.size() > 128 ||
        !context.store.accounts->take_page_nonce(auth::secret_hash(nonce), context.now())) {
        view.message = "页面已过期，请重新提交";
        return page_with(context, view);
    }
    const auto mode = request.fields.text("mode").value_or("");
    const auto password = request.fields.text("password").value_or("");
    core::Result<std::int64_t> user = core::Failure{"请选择登录或注册"};
    if (mode == "signup") {
        user = sign_up(context, name, password, request.fields.text("nickname").value_or(""));
    } else if (mode == "signin") {
        user = sign_in(context, name, password);
    }
    if (!user) {
        view.message = user.error();
        return page_with(context, view);
    }
    const std::string code = auth::random_token();
    context.store.accounts->save_login_code(auth::secret_hash(code), *user,
                                            context.now() + kCodeSeconds);
    return server::redirect_reply(auth::with_login_result(return_url, code, *state));
}

}  // namespace

void add_login_page_routes(server::Router& router, ServiceContext& context) {
    router.on_get("login", [&context](const Request& r) { return show_page(context, r); });
    router.on_post("login", [&context](const Request& r) { return submit_page(context, r); });
}

}  // namespace handlers
