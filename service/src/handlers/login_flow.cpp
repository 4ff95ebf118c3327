/*
 * Runs the client's side of signing in, as two actions on one address. get_qrcode returns a link
 * to the login page carrying the return address and a state; login later trades the code for a
 * session. Codes and tokens are handed to the store as hashes only.
 */
#include "handlers/login_flow.h"

#include "auth/return_url.h"
#include "auth/secrets.h"
#include "core/log.h"
#include "core/text.h"
#include "handlers/user_record.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

// 180 days, 15,552,000 seconds, counted from the login; nothing here extends it.
constexpr std::int64_t kSessionSeconds = 180LL * 24 * 3600;
constexpr std::size_t kLongestState = 256;

// The limit is in bytes, not characters. An empty state passes and is replaced by the caller.
bool acceptable_state(std::string_view state) {
    return state.size() <= kLongestState && core::is_valid_utf8(state) &&
           !core::has_control_characters(state);
}

Response qrcode_answer(ServiceContext& context, const Request& request) {
    const auto return_url = request.fields.text("return_url");
    if (!return_url) return server::failure_reply("缺少 return_url");
    // Checked before the address is built into a link, so only an accepted return address reaches
    // the login page this way.
    if (auto status = auth::check_return_url(*return_url, context.client_origins); !status) {
        return server::failure_reply(status.error());
    }
    std::string state(request.fields.text("state").value_or(""));
    if (!acceptable_state(state)) return server::failure_reply("state 格式不正确");
    if (state.empty()) state = auth::random_token(12);
    nlohmann::ordered_json body;
    body["success"] = true;
    // Both values are encoded because a return address may hold & or =, which would otherwise
    // split the query.
    body["qrcode_url"] = context.public_url +
                         "/login?return_url=" + core::percent_encode(*return_url) +
                         "&state=" + core::percent_encode(state);
    return server::json_reply(body);
}

// Exchanges a single-use code from the login page for the user record and a session token.
Response login_answer(ServiceContext& context, const Request& request) {
    const auto code = request.fields.text("code");
    if (!code || code->empty() || code->size() > 256) return server::failure_reply("缺少登录码");
    // One clock reading serves both the code's expiry and the session's start.
    const std::int64_t now = context.now();
    // Taking the code uses it up, so a failure after this point means signing in again.
    const auto user_id = context.store.accounts->take_login_code(auth::secret_hash(*code), now);
    if (!user_id) return server::failure_reply("登录码无效或已过期，请重新登录");
    const auto user = context.store.accounts->find_user(*user_id);
    if (!user) return server::failure_reply("账号不存在");
    // The raw token appears only in this reply. Its hash is what token_user later looks up.
    const std::string token = auth::random_token();
    context.store.accounts->save_session(auth::secret_hash(token), user->id, now,
                                         now + kSessionSeconds);
    nlohmann::ordered_json body;
    body["success"] = true;
    // The user's fields are merged in beside success; the token is set afterwards so that no user
    // field can replace it.
    body.update(user_json(*user));
    body["session_token"] = token;
    logs::info("login", {{"userid", user->userid}});
    return server::json_reply(body);
}

Response wxapi(ServiceContext& context, const Request& request) {
    const auto action = request.fields.text("action").value_or("");
    if (action == "get_qrcode") return qrcode_answer(context, request);
    if (action == "login") {
        // The GET route reaches this function too, so the method is tested before a code can be
        // spent.
        if (request.method != server::Method::post)
            return server::failure_reply("请使用 POST 登录");
        return login_answer(context, request);
    }
    return server::failure_reply("未知的操作");
}

}  // namespace

void add_login_page_routes(server::Router& router, ServiceContext& context);

void add_login_routes(server::Router& router, ServiceContext& context) {
    router.on_get("h5_wxapi.php", [&context](const Request& r) { return wxapi(context, r); });
    router.on_post("h5_wxapi.php", [&context](const Request& r) { return wxapi(context, r); });
    add_login_page_routes(router, context);
}

}  // namespace handlers
