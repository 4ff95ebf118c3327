/*
 * Answers the battle requests: it hands out invitation codes, stores the records players post,
 * lists and details finished battles, and turns an accepted socket upgrade into a running session.
 * Each POST handler resolves the caller first and returns the ready refusal if there is none.
 * Saving and detail then look the battle up by pkid and go on only if the caller took part in it.
 * The hub may be absent: invitations and sockets are then refused, while history, saving and
 * details work from the store alone.
 */
#include "handlers/battles.h"

#include "core/dates.h"
#include "core/log.h"
#include "handlers/identity.h"
#include "handlers/user_record.h"
#include "realtime/bot_rules.h"
#include "realtime/socket_session.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;
using server::Request;
using server::Response;

constexpr int kHistoryRows = 500;
// Only reported to the client as expires_in. The hub is not handed this figure, so changing it
// here changes the reply and nothing else.
constexpr std::int64_t kInvitationSeconds = 30 * 60;

Response create_invitation(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    // The hub is dereferenced just below, so a null one has to be answered here.
    if (!context.hub) return server::failure_reply("对战服务未开启");
    ordered_json body;
    body["code"] = 0;
    body["data"] = {{"invitation_code", context.hub->create_invitation(caller.user->openid)},
                    {"expires_in", kInvitationSeconds}};
    return server::json_reply(body);
}

bool takes_part(const store::BattleResult& battle, std::string_view openid) {
    return battle.user1_openid == openid || battle.user2_openid == openid;
}

// Bots take their name from their generated profile and are not looked up among the accounts. A
// person whose account is not found gets an empty name, so the row is still listed.
std::string nickname_of(ServiceContext& context, const std::string& openid) {
    if (realtime::is_bot(openid)) return bot_profile_json(openid)["nickname"];
    const auto user = context.store.accounts->find_user_by_openid(openid);
    return user ? user->nickname : std::string();
}

// The false argument turns parse exceptions off: malformed text, the empty string included, comes
// back as a discarded value. Valid JSON that is not an object, such as [] or 5, is refused too.
bool is_json_object(std::string_view text) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    return !value.is_discarded() && value.is_object();
}

// The players' own records are kept for display; the verdict is already the service's.
Response save_battle_result(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request, "user1_openid");
    if (!caller.user) return caller.refusal;
    const auto pkid = request.fields.text("pkid").value_or("");
    const auto battle = context.store.battles->find_result(pkid);
    // An unknown pkid and a battle between two other players get the same reply, so the caller
    // cannot tell one from the other.
    if (!battle || !takes_part(*battle, caller.user->openid)) {
        return server::failure_reply("对战不存在或尚未结束");
    }
    // In the posted form user1 means the sender, whichever side the sender has in the stored
    // battle. That is why these are named own and opponent, and why they are saved under the
    // caller's openid.
    const auto own = request.fields.text("user1_result").value_or("");
    const auto opponent = request.fields.text("user2_result").value_or("");
    if (!is_json_object(own) || !is_json_object(opponent)) {
        return server::failure_reply("对战记录格式不正确");
    }
    context.store.battles->save_posted_records(pkid, caller.user->openid, own, opponent);
    ordered_json body;
    body["code"] = 0;
    body["msg"] = "已保存";
    return server::json_reply(body);
}

// One battle seen from the caller's side. The opponent is a reference into the BattleResult, so a
// Sides must not outlive the battle it was made from.
struct Sides {
    bool first;  // the caller is user1
    const std::string& opponent;
    double own_rate;
    double opponent_rate;
    bool opponent_quit;
};

// The openid must belong to one of the two players, as anyone who is not user1 is taken for user2.
// If the caller is user2, own_rate is user1's opposite, user2_rate, and opponent_quit is
// user1_quit.
Sides sides_of(const store::BattleResult& battle, std::string_view openid) {
    const bool first = battle.user1_openid == openid;
    return {first, first ? battle.user2_openid : battle.user1_openid,
            first ? battle.user1_rate : battle.user2_rate,
            first ? battle.user2_rate : battle.user1_rate,
            first ? battle.user2_quit : battle.user1_quit};
}

Response battle_history(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request, "userId");
    if (!caller.user) return caller.refusal;
    const auto& openid = caller.user->openid;
    ordered_json rows = ordered_json::array();
    for (const auto& battle : context.store.battles->results_of(openid, kHistoryRows)) {
        const auto sides = sides_of(battle, openid);
        ordered_json row;
        row["pkid"] = battle.pkid;
        // The finishing time is a timestamp and needs turning into a local date first; start_date
        // and end_date below are dates already.
        row["date"] = core::format_dashed(core::local_date_of(battle.finished_at));
        row["opponent"] = nickname_of(context, sides.opponent);
        row["result"] = battle.winner_openid == openid ? "胜" : "输";
        row["myRate"] = sides.own_rate;
        row["opponentRate"] = sides.opponent_rate;
        row["stockName"] = battle.stock_name;
        row["stockCode"] = battle.stock_code;
        row["start_date"] = core::format_dashed(battle.start_date);
        row["end_date"] = core::format_dashed(battle.end_date);
        row["other"] = sides.opponent_quit ? "对手退出" : "";
        rows.push_back(std::move(row));
    }
    return server::json_reply(rows);
}

// The opponent's record as the opponent posted it; failing that, as the caller's client built
// it; failing that, the service's own figures.
std::string opponent_record(ServiceContext& context, const store::BattleResult& battle,
                            const std::string& openid) {
    const auto sides = sides_of(battle, openid);
    // Posted records are stored by who posted them. The first look-up asks for the opponent's post
    // and takes its own_record; the second asks for the caller's post and takes its
    // opponent_record. Both describe the opponent.
    if (auto posted = context.store.battles->posted_records(battle.pkid, sides.opponent))
        return posted->own_record;
    if (auto posted = context.store.battles->posted_records(battle.pkid, openid))
        return posted->opponent_record;
    ordered_json record;
    record["pkid"] = battle.pkid;
    record["openid"] = sides.opponent;
    record["newstartDate"] = core::format_compact(battle.new_start_date);
    record["startDate"] = core::format_compact(battle.start_date);
    record["endDate"] = core::format_compact(battle.end_date);
    record["stockName"] = battle.stock_name;
    record["stockCode"] = battle.stock_code;
    record["totalReturnRate"] = sides.opponent_rate;
    // The battle result gives no trades to list here, so the fallback carries an empty array and
    // keeps the field present.
    record["transactions"] = ordered_json::array();
    return server::to_json_text(record);
}

Response battle_detail(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto pkid = request.fields.text("pkid").value_or("");
    const auto battle = context.store.battles->find_result(pkid);
    if (!battle || !takes_part(*battle, caller.user->openid)) {
        return server::failure_reply("对战不存在");
    }
    ordered_json body;
    body["code"] = 200;
    // The record goes in as a string holding JSON text, not as a nested object, so the client has
    // to parse it a second time.
    body["user2_result"] = opponent_record(context, *battle, caller.user->openid);
    return server::json_reply(body);
}

}  // namespace

// The socket's user comes from the session token in the query ("?token="): browsers cannot set
// headers on a WebSocket, and the token is checked before the upgrade is accepted.
server::UpgradeDecision open_socket(ServiceContext& context, const Request& request,
                                    realtime::Endpoint endpoint) {
    // The checks run from general to particular: no hub gives 404, a missing or unaccepted token
    // 401, and an openid other than the token's user 403. An openid left out or empty passes,
    // since the token alone decides who the user is.
    if (!context.hub) return {server::transport_failure_reply(404, "未知的接口"), {}};
    const auto token = request.fields.text("token");
    const auto user = token ? token_user(context, *token) : std::nullopt;
    if (!user) return {server::transport_failure_reply(401, "请先登录"), {}};
    const auto named = request.fields.text("openid");
    if (named && !named->empty() && *named != user->openid) {
        return {server::transport_failure_reply(403, "用户标识与登录不符"), {}};
    }
    const auto target_field = endpoint == realtime::Endpoint::race ? "room_id" : "opponentOpenid";
    // Copied into a string of its own because the lambda below runs after this function has
    // returned, when the request's text may be gone.
    std::string opponent(request.fields.text(target_field).value_or(""));
    // The lambda is mutable so that it can move its captured strings into the session, which makes
    // it fit to run once only.
    return {std::nullopt, [hub = context.hub, endpoint, openid = user->openid,
                           opponent = std::move(opponent)](server::Upgrade upgrade) mutable {
                realtime::SocketLimits limits;
                limits.idle = std::chrono::milliseconds(hub->settings().socket_idle);
                // The pointer here ends with the lambda, so whatever work goes on after start must
                // hold its own share of the session.
                auto session = std::make_shared<realtime::SocketSession>(
                    std::move(upgrade.stream), std::move(upgrade.slot), *hub, limits);
                session->start(endpoint, std::move(openid), std::move(opponent),
                               std::move(upgrade.message));
            }};
}

// The handlers capture the context by reference, so it has to outlive the router.
void add_battle_routes(server::Router& router, ServiceContext& context) {
    router.on_upgrade("math", [&context](const Request& r) {
        return open_socket(context, r, realtime::Endpoint::math);
    });
    router.on_upgrade("pk", [&context](const Request& r) {
        return open_socket(context, r, realtime::Endpoint::pk);
    });
    router.on_post("news/create_battle_invite.php",
                   [&context](const Request& r) { return create_invitation(context, r); });
    router.on_post("news/saveBattleResult.php",
                   [&context](const Request& r) { return save_battle_result(context, r); });
    router.on_post("news/get_pk_history.php",
                   [&context](const Request& r) { return battle_history(context, r); });
    router.on_post("news/get_battles_detail.php",
                   [&context](const Request& r) { return battle_detail(context, r); });
}

}  // namespace handlers
