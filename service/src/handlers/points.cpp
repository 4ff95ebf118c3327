/*
 * Handles the points calls: the daily sign-in, the balance and history, the invite code and its
 * binding, and QR pictures. Apart from the QR picture, each handler first identifies the caller
 * and returns the prepared refusal if there is no user. The ledger and the invite store make the
 * decisions; the code here turns their outcomes into the numeric codes and texts the client
 * expects. Other handlers settle an invite through the one function outside the routes.
 */
#include "handlers/points.h"

#include <charconv>

#include "core/dates.h"
#include "core/text.h"
#include "handlers/identity.h"
#include "ledger/invites.h"
#include "ledger/ledger.h"
#include "ledger/sign_in.h"
#include "pictures/qr_png.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;
using server::Request;
using server::Response;

// An invite ID is a userid ("k_" and a few characters); anything much longer is no ID.
constexpr std::size_t kLongestInviteCode = 64;
// Used when the request has no cell field or an empty one.
constexpr int kDefaultQrCell = 8;

// The same text goes out under both names, so a client may read either. The data is taken by value
// and moved into the body.
Response coded_reply(int code, std::string_view message, ordered_json data) {
    ordered_json body;
    body["code"] = code;
    body["msg"] = message;
    body["message"] = message;
    body["data"] = std::move(data);
    return server::json_reply(body);
}

// Keeps the first five characters of the clock text, so a time such as 09:30:15 shows as 09:30
// after the dashed date.
std::string dashed_date_time(std::int64_t unix_seconds) {
    return core::format_dashed(core::china_date_of(unix_seconds)) + " " +
           core::china_clock_text(unix_seconds).substr(0, 5);
}

Response sign_status(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto& points = *context.store.ledger;
    const auto id = caller.user->id;
    // The day is worked out from the present time at each call, so the flag falls back to false
    // once a new day starts.
    return coded_reply(0, "",
                       {{"totalPoints", points.balance(id)},
                        {"signed", ledger::signed_in_on_day_of(points, id, context.now())}});
}

// A missing type counts as "sign"; any other value is refused before the ledger is touched.
Response sign_in(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    if (request.fields.text("type").value_or("sign") != "sign")
        return server::failure_reply("不支持的签到类型");
    auto& points = *context.store.ledger;
    const auto outcome = ledger::sign_in(points, caller.user->id, context.now());
    // Read after the sign-in, so the total already holds any points it added.
    const ordered_json data = {{"totalPoints", points.balance(caller.user->id)}};
    // A second sign-in on one day is told apart by code 2 and still carries the balance, so the
    // client can refresh its total.
    if (outcome == ledger::Outcome::already_posted) return coded_reply(2, "今日已签到", data);
    // The text names the 10 points itself and does not read them from the ledger, so the two have
    // to be kept in step.
    return coded_reply(0, "签到成功，获得10积分", data);
}

Response points_log(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto& points = *context.store.ledger;
    ordered_json entries = ordered_json::array();
    for (const auto& entry : points.entries(caller.user->id)) {
        // The sign moves into the kind and the number goes out without it: an entry of -30 becomes
        // "spent" with 30. An entry of 0 counts as "spent" too.
        entries.push_back({{"type", entry.type},
                           {"kind", entry.points > 0 ? "earned" : "spent"},
                           {"points", entry.points > 0 ? entry.points : -entry.points},
                           {"description", entry.description},
                           {"date", core::format_dashed(core::china_date_of(entry.time))},
                           {"time", core::china_clock_text(entry.time)}});
    }
    // The totals come from the ledger itself, not from adding up the entries listed above.
    const auto stats = points.stats(caller.user->id);
    ordered_json body;
    body["code"] = 0;
    body["data"] = std::move(entries);
    body["stats"] = {{"total_earned", stats.total_earned}, {"total_spent", stats.total_spent}};
    return server::json_reply(body);
}

// The caller's own userid serves as the invite code, so there is nothing to create or store. The
// reward total is worked out from the count: three settled friends give three times
// kInviterReward.
Response invite_code(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto summary = context.store.invites->summary(caller.user->id);
    ordered_json list = ordered_json::array();
    for (const auto& friend_ : summary.friends) {
        // Status 2 is a settled friend and 1 a bound one still waiting. The inviter's reward shows
        // as 0 until the friend is settled.
        list.push_back({{"invitee_nick", friend_.nickname},
                        {"status", friend_.settled ? 2 : 1},
                        {"my_reward", friend_.settled ? ledger::kInviterReward : 0},
                        {"create_time", dashed_date_time(friend_.created_at)}});
    }
    // The invite link belongs to the client's public address, which the client knows.
    return coded_reply(0, "",
                       {{"invite_code", caller.user->userid},
                        {"share_link", ""},
                        {"invited", summary.invited},
                        {"settled", summary.settled},
                        {"reward_total", summary.settled * ledger::kInviterReward},
                        {"list", std::move(list)}});
}

// Here the caller is the invited one, and the identity field has its own name, "invitee_openid".
// The checks on the text come before the store is asked, and the store alone decides whether the
// binding holds.
Response bind_invite(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request, "invitee_openid");
    if (!caller.user) return caller.refusal;
    const auto code = core::trim(request.fields.text("code").value_or(""));
    if (code.empty()) return coded_reply(1, "请输入邀请ID", ordered_json::object());
    // Answered like an unknown code, without a lookup.
    if (code.size() > kLongestInviteCode)
        return coded_reply(2, "邀请ID不存在", ordered_json::object());
    const auto channel = request.fields.text("channel").value_or("");
    // A missing channel is refused as well, since the empty text matches none of the three.
    if (channel != "card" && channel != "link" && channel != "manual")
        return server::failure_reply("未知的邀请渠道");

    using ledger::BindVerdict;
    switch (context.store.invites->bind(caller.user->id, code, channel, context.now())) {
        case BindVerdict::bound:
            return coded_reply(0, "绑定成功", {{"bound", true}, {"is_new", true}});
        // The same code and flags as a first binding, so a client that sends the request twice
        // sees success both times.
        case BindVerdict::already_bound:
            return coded_reply(0, "已绑定该邀请人", {{"bound", true}, {"is_new", true}});
        // Code 0 although nothing was bound: this is no error for the user, and the client has to
        // look at "bound" to tell it from a success.
        case BindVerdict::old_user:
            return coded_reply(0, "您已是活跃用户，无需接受新人邀请",
                               {{"bound", false}, {"is_new", false}, {"reason", "old_user"}});
        case BindVerdict::bound_elsewhere:
            return coded_reply(4, "您已绑定其他邀请人",
                               {{"bound", false}, {"is_new", true}, {"reason", "bound_elsewhere"}});
        case BindVerdict::own_code:
            return coded_reply(3, "不能绑定自己的邀请ID", ordered_json::object());
        // Leaves the switch for the reply below, which gives the same answer as a code that is too
        // long.
        case BindVerdict::unknown_code:
            break;
    }
    return coded_reply(2, "邀请ID不存在", ordered_json::object());
}

// An image address: no session token comes with it, and it tells nothing about anyone.
Response qr_code(const Request& request) {
    int cell = kDefaultQrCell;
    if (const auto text = request.fields.text("cell"); text && !text->empty()) {
        // The whole text must be a number that fits an int: "8" passes, while "8px", " 8" and "+8"
        // are refused. A negative number parses too and is left for qr_png to judge.
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), cell);
        if (error != std::errc() || end != text->data() + text->size())
            return server::transport_failure_reply(400, "cell 须为整数");
    }
    auto png = pictures::qr_png(request.fields.text("text").value_or(""), cell);
    // Covers what the drawing code turns down, with its own text. Like the bad cell above, it is a
    // transport failure with status 400, since an image address has no JSON body to carry a code.
    if (!png) return server::transport_failure_reply(400, png.error());
    server::Response response;
    response.content_type = "image/png";
    response.body = std::move(*png);
    // Tells browsers to keep to the declared image type and not guess another from the bytes.
    response.headers.push_back({"X-Content-Type-Options", "nosniff"});
    return response;
}

}  // namespace

// Hands the store the present time and returns nothing, so the caller cannot tell from here
// whether an invite was waiting.
void settle_invite_after_training(ServiceContext& context, std::int64_t user_id) {
    context.store.invites->settle(user_id, context.now());
}

// The context is held by reference and must outlive the router. The QR handler captures nothing,
// as its answer depends on the request alone.
void add_points_routes(server::Router& router, ServiceContext& context) {
    router.on_get("signin/signin/getsignstatus.php",
                  [&context](const Request& r) { return sign_status(context, r); });
    router.on_post("signin/signin/signin.php",
                   [&context](const Request& r) { return sign_in(context, r); });
    router.on_get("signin/signin/user_points_log.php",
                  [&context](const Request& r) { return points_log(context, r); });
    router.on_get("signin/signin/get_code.php",
                  [&context](const Request& r) { return invite_code(context, r); });
    router.on_post("signin/signin/bind_invite.php",
                   [&context](const Request& r) { return bind_invite(context, r); });
    router.on_get("signin/signin/qrcode.php", [](const Request& r) { return qr_code(r); });
}

}  // namespace handlers
