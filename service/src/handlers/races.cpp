/*
 * Serves the race rooms over HTTP and opens their socket. Two POST addresses each pick a handler
 * by the "action" field: one lists, shows, creates and cancels rooms, the other enters and leaves
 * them. Lists, details and the board can be read without a session, while calls that act for a
 * user identify the caller first. The race store holds the rooms and decides each change; after a
 * room closes or a member leaves, the hub, if there is one, is told so that it can inform open
 * sockets.
 */
#include "handlers/races.h"

#include <charconv>

#include "core/log.h"
#include "handlers/battles.h"
#include "handlers/identity.h"
#include "race/race_json.h"
#include "race/room_rules.h"
#include "realtime/hub.h"

namespace handlers {

namespace {

using nlohmann::json;
using server::Request;
using server::Response;

// Uses the plain json type, which sorts its keys, so the order of fields in the reply is not the
// order written here.
Response race_reply(json data) {
    json body;
    body["code"] = 0;
    body["msg"] = "ok";
    body["data"] = std::move(data);
    return server::json_reply(body);
}

// Carries an empty object as data, so a client can read that field without checking for null. Code
// 1 covers every refusal made here; only the message tells them apart.
Response race_refusal(std::string_view message) {
    json body;
    body["code"] = 1;
    body["msg"] = message;
    body["data"] = json::object();
    return server::json_reply(body);
}

// A whole number sent as a number or as its text.
std::optional<std::int64_t> whole_field(const Request& request, std::string_view name) {
    if (const auto* value = request.fields.json_value(name)) {
        if (value->is_number_integer()) return value->get<std::int64_t>();
        if (value->is_number_float()) {
            const double number = value->get<double>();
            if (number == double(std::int64_t(number))) return std::int64_t(number);
            return std::nullopt;
        }
    }
    const auto text = request.fields.text(name);
    if (!text) return std::nullopt;
    std::int64_t number = 0;
    const auto end = text->data() + text->size();
    // The number must use up the whole text: "12" gives 12, while "12a" stops before the letter
    // and gives no value.
    if (std::from_chars(text->data(), end, number).ptr != end || text->empty()) return std::nullopt;
    return number;
}

// A missing or unreadable value takes the fallback; a readable one outside the range is pulled to
// its nearest end. With a range of 1 to 100, a limit of 500 becomes 100 and 0 becomes 1.
int small_field(const Request& request, std::string_view name, int fallback, int low, int high) {
    const auto value = whole_field(request, name);
    if (!value) return fallback;
    return int(std::clamp<std::int64_t>(*value, low, high));
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space has no first character to keep, and the subtraction below
    // needs both ends to exist.
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the one added: in "  ab " they are 2 and 3, which gives
    // a length of 2.
    return std::string(text.substr(first, last - first + 1));
}

// A positive room_id decides alone: if no such room exists, the room number is not tried. An ID
// that is missing, zero or negative leaves the choice to room_no.
std::optional<store::RaceRoom> room_asked(ServiceContext& context, const Request& request) {
    if (const auto id = whole_field(request, "room_id"); id && *id > 0)
        return context.store.races->find_room(*id);
    const auto number = trimmed(request.fields.text("room_no").value_or(""));
    if (number.empty()) return std::nullopt;
    return context.store.races->find_room_by_no(number);
}

// The viewer's openid goes to room_json with each room; it is empty for a visitor without a
// session.
json room_list(const std::vector<store::RaceRoom>& rooms, std::string_view viewer) {
    auto list = json::array();
    for (const auto& room : rooms) list.push_back(race::room_json(room, viewer));
    return list;
}

// Unlike identify_caller this never refuses. A visitor without a session becomes an empty openid,
// which keeps lists and details open to all.
std::string viewer_of(ServiceContext& context, const Request& request) {
    const auto user = session_user(context, request);
    return user ? user->openid : std::string();
}

Response list_rooms(ServiceContext& context, const Request& request) {
    const int limit = small_field(request, "limit", race::kPageSize, 1, race::kPageSize);
    // The upper end, 1073741824, still fits an int, so a huge offset gives a far page and not an
    // overflow.
    const int offset = small_field(request, "offset", 0, 0, 1 << 30);
    const auto scope_text = request.fields.text("scope").value_or("all");
    // An unknown scope is read as "all", the same as a missing one.
    const auto scope = scope_text == "open"    ? store::RaceScope::open
                       : scope_text == "ended" ? store::RaceScope::ended
                                               : store::RaceScope::all;
    auto& races = *context.store.races;
    // Computed once and used for the page and all the counts below, so they speak of the same
    // window of time.
    const std::int64_t since = context.now() - race::kEndedWindowSeconds;
    const auto page = races.list_rooms(scope, since, limit, offset);
    // The total belongs to the scope asked for, while the counts cover all three scopes whichever
    // one was chosen.
    return race_reply({{"rooms", room_list(page.rooms, viewer_of(context, request))},
                       {"total", page.total},
                       {"counts",
                        {{"open", races.count_rooms(store::RaceScope::open, since)},
                         {"ended", races.count_rooms(store::RaceScope::ended, since)},
                         {"all", races.count_rooms(store::RaceScope::all, since)}}}});
}

Response leader_board(ServiceContext& context, const Request& request) {
    const int limit = small_field(request, "limit", race::kPageSize, 1, 100);
    // Taken from the request without a session, and used only to mark the reader's own rows. The
    // rows sent back hold no openid.
    const std::string me(request.fields.text("openid").value_or(""));
    // The board covers one day in China, from its start to 86400 seconds later, whatever time zone
    // the server runs in.
    const auto from = race::china_day_start(context.now());
    auto board = json::array();
    for (const auto& row : context.store.races->board(from, from + 24 * 3600, limit)) {
        // The test for an empty openid keeps a reader who sent none from matching a row that has
        // none either.
        board.push_back({{"nickname", row.nickname},
                         {"final_rate", row.final_rate},
                         {"is_me", !me.empty() && row.openid == me},
                         {"room_id", row.room_id}});
    }
    return race_reply({{"board", std::move(board)}});
}

Response own_races(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const int limit = small_field(request, "limit", race::kPageSize, 1, race::kPageSize);
    const int offset = small_field(request, "offset", 0, 0, 1 << 30);
    // Filled by rooms_of as the loop begins, and sent along so the client can tell how many pages
    // there are.
    std::int64_t total = 0;
    auto rooms = json::array();
    for (const auto& own : context.store.races->rooms_of(caller.user->id, limit, offset, &total)) {
        // The room looks as it does in the open list; the caller's own rank, rate, reward and
        // payment are then added under "my_" names.
        auto row = race::room_json(own.room, caller.user->openid);
        row["my_rank"] = own.member.rank;
        row["my_rate"] = own.member.final_rate;
        row["my_reward"] = own.member.reward_points;
        row["my_paid"] = own.member.paid_points;
        row["my_status"] = own.member.status;
        rooms.push_back(std::move(row));
    }
    return race_reply({{"rooms", std::move(rooms)}, {"total", total}});
}

// Open to visitors without a session, and the only read here that includes the members.
Response room_detail(ServiceContext& context, const Request& request) {
    const auto room = room_asked(context, request);
    if (!room) return race_refusal("房间不存在");
    auto members = json::array();
    for (const auto& member : context.store.races->members(room->id))
        members.push_back(race::member_json(member));
    return race_reply(
        {{"room", race::room_json(*room, viewer_of(context, request))}, {"members", std::move(members)}});
}

// The host's stock as the market holds it: a full code, or six digits on either exchange.
std::optional<store::StockEntry> chosen_stock(ServiceContext& context, const std::string& code) {
    if (auto stock = context.store.market->find_stock(code)) return stock;
    // A dot means the exchange was named already, so adding a suffix could not help.
    if (code.find('.') != std::string::npos) return std::nullopt;
    // A bare "600000" is looked up as "600000.SH" and then "600000.SZ"; the first one found is
    // taken.
    for (const char* suffix : {".SH", ".SZ"}) {
        if (auto stock = context.store.market->find_stock(code + suffix)) return stock;
    }
    return std::nullopt;
}

// A blank or overlong value gives way to the stored one and is not cut, since a cut could split a
// character. The limit counts bytes: 22 Chinese characters at three bytes each make 66, which is
// over the 64 for a nickname.
std::string profile_text(const Request& request, std::string_view name, const std::string& stored,
                         std::size_t longest) {
    auto text = trimmed(request.fields.text(name).value_or(""));
    if (text.empty()) text = stored;
    return text.size() > longest ? stored : text;
}

// The request may choose how the player is shown, but the ID and openid come from the identified
// user alone.
store::NewRaceMember player_of(const Request& request, const store::UserRecord& user) {
    return {user.id, user.openid, profile_text(request, "nickname", user.nickname, 64),
            profile_text(request, "avatar_url", user.avatar_url, 512)};
}

Response create_room(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    store::RaceRoomSettings settings;
    settings.title = trimmed(request.fields.text("title").value_or(""));
    if (settings.title.empty()) settings.title = race::kDefaultTitle;
    settings.notice = trimmed(request.fields.text("notice").value_or(""));
    // A missing field takes its default, but one that is present and not a whole number in int
    // range becomes -1, so a mistake is not quietly replaced by the default. With duration_days
    // missing the result is 20, with "abc" it is -1.
    const auto number = [&](std::string_view name, int fallback) {
        const auto value = whole_field(request, name);
        return value && *value >= INT32_MIN && *value <= INT32_MAX ? int(*value)
               : request.fields.has(name)                          ? -1
                                                                   : fallback;
    };
    settings.type = number("type", 0);
    settings.init_capital = number("init_capital", 100000);
    settings.duration_days = number("duration_days", 20);
    settings.duration_minutes = number("duration_minutes", 5);
    settings.max_players = number("max_players", 8);
    settings.wait_minutes = number("wait_minutes", 5);
    // Anything but 2 is read as 0, including the -1 that stands for an unreadable value.
    settings.enter_type = number("enter_type", 0) == 2 ? 2 : 0;
    // Read only for the entry type that charges points. For the other one the price is 0, whatever
    // the request says.
    settings.entry_points = settings.enter_type == 2 ? number("entry_points", 20) : 0;
    // Runs once all the numbers are set, because it judges the settings as a whole, and before the
    // stock lookup and the creation.
    if (const auto problem = race::settings_problem(settings))
        return race_refusal("参数不正确: " + *problem);
    // Optional: when it is blank the settings keep an empty stock code and no lookup is made.
    const auto code = trimmed(request.fields.text("stock_codes").value_or(""));
    if (!code.empty()) {
        const auto stock = chosen_stock(context, code);
        if (!stock) return race_refusal("标的不存在");
        // Keeps the full code from the market, so a host who typed six digits still gets a room
        // with the exchange in its code.
        settings.stock_code = stock->ts_code;
    }
    // The host goes in together with the settings, with the same kind of player record that
    // enter_room passes.
    const auto room = context.store.races->create_room(settings, player_of(request, *caller.user),
                                                       context.now());
    logs::info("race_room_created", {{"room", std::to_string(room.id)}, {"room_no", room.room_no}});
    return race_reply({{"room_id", room.id}, {"room_no", room.room_no}});
}

// Only the host may cancel, and only before the start. Being told that a room does not exist comes
// before being told that it is someone else's.
Response cancel_room(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto room = room_asked(context, request);
    if (!room) return race_refusal("房间不存在");
    if (room->creator_id != caller.user->id) return race_refusal("只有房主可以解散房间");
    // The room was read a moment ago and may have started since, so the answer from dissolve
    // counts as well as the status seen here. Both cases get the same text.
    if (room->status != store::kRacePreparing ||
        !context.store.races->dissolve(room->id, "host", context.now()))
        return race_refusal("房间已开赛或已结束");
    // Reached only after the store has dissolved the room, so sockets never hear of a closing that
    // did not happen. The hub may be null.
    if (context.hub) context.hub->race_room_closed(room->id, "房间已解散");
    return race_reply(json::object());
}

// Takes only room_id, not the room number. The store checks the room, the seats and the points in
// one call, so nothing is read beforehand that could be out of date by then.
Response enter_room(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto id = whole_field(request, "room_id");
    if (!id) return race_refusal("房间不存在");
    using store::EntryOutcome;
    switch (context.store.races->enter(*id, player_of(request, *caller.user), context.now())) {
        case EntryOutcome::entered: return race_reply(json::object());
        case EntryOutcome::no_room: return race_refusal("房间不存在");
        case EntryOutcome::not_open: return race_refusal("房间已开赛或已结束");
        case EntryOutcome::full: return race_refusal("房间已满");
        case EntryOutcome::already: return race_refusal("你已报名本房间");
        case EntryOutcome::host: return race_refusal("房主无需报名");
        case EntryOutcome::no_points: return race_refusal("积分不足，无法报名");
    }
    // Reached only if the store returns an outcome that has no case above; a new outcome needs its
    // own line there.
    return race_refusal("报名失败");
}

// The user ID comes from the identified caller, so a player can only take themselves out. The host
// is turned away and has to cancel the room instead.
Response leave_room(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto id = whole_field(request, "room_id");
    if (!id) return race_refusal("房间不存在");
    using store::RefundOutcome;
    switch (context.store.races->leave(*id, caller.user->id, context.now())) {
        case RefundOutcome::refunded:
            // Sent only for a real refund, after the store has recorded it; the other outcomes
            // change nothing that the room's sockets need to know.
            if (context.hub) context.hub->race_member_left(*id, caller.user->openid);
            return race_reply(json::object());
        case RefundOutcome::no_room: return race_refusal("房间不存在");
        case RefundOutcome::not_open: return race_refusal("房间已开赛或已结束");
        case RefundOutcome::not_member: return race_refusal("你未报名本房间");
        case RefundOutcome::host: return race_refusal("房主不能退出，请解散房间");
    }
    return race_refusal("退出失败");
}

// The reads come in by POST as well, since one address serves them all. A missing action ends in
// the same refusal as an unknown one.
Response race_room_call(ServiceContext& context, const Request& request) {
    const auto action = request.fields.text("action").value_or("");
    if (action == "list") return list_rooms(context, request);
    if (action == "top") return leader_board(context, request);
    if (action == "my") return own_races(context, request);
    if (action == "detail") return room_detail(context, request);
    if (action == "create") return create_room(context, request);
    if (action == "cancel") return cancel_room(context, request);
    return race_refusal("未知的操作");
}

// Kept apart from the room actions at its own address; "entry" and "refund" are the client's words
// for entering and leaving.
Response race_points_call(ServiceContext& context, const Request& request) {
    const auto action = request.fields.text("action").value_or("");
    if (action == "entry") return enter_room(context, request);
    if (action == "refund") return leave_room(context, request);
    return race_refusal("未知的操作");
}

}  // namespace

// The handlers keep the context by reference, so it must outlive the router. The upgrade route
// only names the race endpoint and leaves the rest to open_socket.
void add_race_routes(server::Router& router, ServiceContext& context) {
    router.on_upgrade("race", [&context](const Request& r) {
        return open_socket(context, r, realtime::Endpoint::race);
    });
    router.on_post("news/race_room.php",
                   [&context](const Request& r) { return race_room_call(context, r); });
    router.on_post("signin/signin/race_points.php",
                   [&context](const Request& r) { return race_points_call(context, r); });
}

}  // namespace handlers
