/*
 * Handles a tip from the session's user to a battle opponent. The request is checked step by step,
 * each failure with its own code, and the order then goes to the ledger, whose outcome decides the
 * reply. The battle hub is told only after the points have been posted.
 */
#include "handlers/gifts.h"

#include "handlers/identity.h"
#include "handlers/user_record.h"
#include "ledger/gifts.h"
#include "realtime/bot_rules.h"
#include "realtime/hub.h"
#include "realtime/random_codes.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;
using server::Request;
using server::Response;

// Code 0 is success; the other codes tell the client which check or ledger outcome stopped the
// gift.
Response gift_reply(int code, std::string_view message) {
    ordered_json body;
    body["code"] = code;
    body["msg"] = message;
    return server::json_reply(body);
}

// The giver is the session's user; the points are the service's, never the caller's.
Response send_gift(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request, "from_openid");
    if (!caller.user) return caller.refusal;
    const auto gift = ledger::find_gift(request.fields.text("gift_type").value_or(""));
    if (!gift) return gift_reply(2, "未知的礼物");
    const std::string to(request.fields.text("to_openid").value_or(""));
    if (to == caller.user->openid) return gift_reply(3, "不能打赏自己");

    ledger::GiftOrder order{caller.user->id, caller.user->nickname, {}, {}, *gift, {},
                            context.now()};
    // A bot has no account, so the receiver id stays unset and only its nickname is filled in. A
    // person gets both.
    if (realtime::is_bot(to)) {
        order.receiver_nickname = bot_profile_json(to)["nickname"].get<std::string>();
    } else if (const auto receiver = context.store.accounts->find_user_by_openid(to)) {
        order.receiver = receiver->id;
        order.receiver_nickname = receiver->nickname;
    } else {
        return gift_reply(4, "对方不存在");
    }
    const std::string gift_id(request.fields.text("gift_id").value_or(""));
    // A gift id sent by the client lets a retry be recognised as the same gift. Without one a new
    // id is made, so a repeated call counts as another gift.
    if (!gift_id.empty() && !ledger::valid_gift_id(gift_id)) return gift_reply(5, "礼物编号无效");
    order.gift_id = gift_id.empty() ? realtime::battle_id() : gift_id;

    switch (ledger::send_gift(*context.store.ledger, order)) {
        case ledger::Outcome::posted:
            // Only the first posting reaches the hub; a retry lands in already_posted, so the
            // battle hears of a gift once. Without a hub the tip still succeeds.
            if (context.hub) {
                context.hub->accept_gift(request.fields.text("battle_id").value_or(""),
                                         caller.user->openid, to, *gift);
            }
            return gift_reply(0, "赠送成功");
        case ledger::Outcome::already_posted:
            return gift_reply(0, "赠送成功");  // the same gift again: paid once
        case ledger::Outcome::overdraft:
            return gift_reply(1, "积分不足");
        default:
            return gift_reply(6, "打赏失败");
    }
}

}  // namespace

void add_gift_routes(server::Router& router, ServiceContext& context) {
    router.on_post("signin/signin/send_gift.php",
                   [&context](const Request& r) { return send_gift(context, r); });
}

}  // namespace handlers
