#include "handlers/accounts.h"

#include "auth/secrets.h"
#include "core/log.h"
#include "handlers/identity.h"
#include "handlers/user_record.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

// Stores the uploaded user record; who it belongs to comes from the token, never the body.
Response upload_user(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto raw = request.fields.text("rawData");
    if (!raw) return server::failure_reply("缺少 rawData");
    auto update = profile_from_upload(*raw, *caller.user);
    if (!update) return server::failure_reply(update.error());
    context.store.accounts->update_profile(caller.user->id, *update);
    nlohmann::ordered_json body;
    body["success"] = true;
    body["code"] = 0;
    body["message"] = "用户信息已保存";
    return server::json_reply(body);
}

Response delete_user(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    context.store.accounts->delete_user(caller.user->id);
    logs::info("account_deleted", {{"userid", caller.user->userid}});
    nlohmann::ordered_json body;
    body["success"] = true;
    body["message"] = "账户已注销";
    return server::json_reply(body);
}

// Ends the session of the token the call carries; the client calls it when the user logs out.
// An unknown or already ended token is no error: the session is over either way.
Response end_session(ServiceContext& context, const Request& request) {
    if (!request.session_token.empty()) {
        context.store.accounts->revoke_session(auth::secret_hash(request.session_token));
    }
    nlohmann::ordered_json body;
    body["success"] = true;
    body["message"] = "已退出登录";
    return server::json_reply(body);
}

// Another player's public profile: any signed-in user may ask, about anyone, bots included.
Response player_info(ServiceContext& context, const Request& request) {
    if (!session_user(context, request)) return server::session_refused_reply();
    const auto openid = request.fields.text("openid");
    if (!openid || openid->empty()) return server::failure_reply("缺少 openid");
    nlohmann::ordered_json body;
    if (openid->starts_with("bot_")) {
        body["success"] = true;
        body["data"] = bot_profile_json(*openid);
        return server::json_reply(body);
    }
    const auto user = context.store.accounts->find_user_by_openid(*openid);
    if (!user) return server::failure_reply("用户不存在");
    body["success"] = true;
    body["data"] = public_profile_json(*user);
    return server::json_reply(body);
}

}  // namespace

void add_account_routes(server::Router& router, ServiceContext& context) {
    // A user record is a few kilobytes at most: the default limit holds it.
    router.on_post("newlogout.php",
                   [&context](const Request& r) { return upload_user(context, r); });
    router.on_post("session_logout.php",
                   [&context](const Request& r) { return end_session(context, r); });
    router.on_post("del_user.php",
                   [&context](const Request& r) { return delete_user(context, r); });
    router.on_post("news/getplayersInfo.php",
                   [&context](const Request& r) { return player_info(context, r); });
}

}  // namespace handlers
