/*
 * Answers the calls of the winning-streak activity and serves the strategy articles from a file.
 * Calls about a player's streak first identify the caller, then settle the activity, then work
 * with the activity store for the current China day. Changes run as callbacks: the store hands
 * over what it has read, the rules in activities compute the next state, and the callback returns
 * either a Write or nullopt. Results leave the callback through captured locals, which are read
 * once change has returned.
 */
#include "handlers/activities.h"

#include <fstream>
#include <sstream>

#include "activities/run_verdict.h"
#include "activities/strategy_articles.h"
#include "activities/streak_rules.h"
#include "core/log.h"
#include "handlers/identity.h"

namespace handlers {

namespace {

using activities::StreakState;
using nlohmann::ordered_json;
using server::Request;
using server::Response;

constexpr std::size_t kLongestSessionId = 64;
constexpr std::size_t kLargestStrategyFile = 1024 * 1024;

Response answer(ordered_json data, std::string_view message = "ok") {
    // Successful replies share this envelope: code 0, a message and the data.
    ordered_json body;
    body["code"] = 0;
    body["message"] = message;
    body["data"] = std::move(data);
    return server::json_reply(body);
}

ordered_json progress_data(const StreakState& state) {
    // remaining_today is held at zero, so a stored count above the limit does not show as a
    // negative number.
    return {{"current_streak", state.current},
            {"target_streak", activities::kTargetStreak},
            {"reward_claimed", state.claimed},
            {"is_completed", activities::is_completed(state)},
            {"daily_participation_count", state.runs_today},
            {"daily_limit", activities::kDailyLimit},
            {"remaining_today", std::max(0, activities::kDailyLimit - state.runs_today)}};
}

// Every id field the call carries must name the activity; at least one must be there.
core::Result<std::string_view> named_activity(const Request& request,
                                              std::initializer_list<std::string_view> fields) {
    std::optional<std::string_view> found;
    for (auto name : fields) {
        const auto id = request.fields.text(name).value_or("");
        if (id.empty()) continue;
        const auto activity = activities::activity_of(id);
        // Two fields may both name the activity only if they agree; an unknown id or a second,
        // different activity refuses the call.
        if (!activity || (found && *found != *activity)) return core::Failure{"未知的活动"};
        found = activity;
    }
    if (!found) return core::Failure{"缺少活动标识"};
    return *found;
}

int today(ServiceContext& context) { return activities::china_day(context.now()); }

Response config() {
    // The description spells out three runs and 10 points as fixed text, while reward_points comes
    // from kRewardPoints; a change to the rules has to be made in both.
    ordered_json winning_streak = {
        {"activity_type", activities::kWinningStreak},
        {"activity_name", "连胜挑战"},
        {"activity_icon", "🏆"},
        {"activity_desc", "连续3次随机训练达标，每次训练目标都达成，即可获得10积分奖励！"},
        {"is_enabled", true},
        {"reward_config", {{"reward_points", activities::kRewardPoints}}}};
    // The client gets a list even though it holds one activity.
    return answer(ordered_json::array({std::move(winning_streak)}));
}

Response progress(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto activity = named_activity(request, {"activity_type"});
    if (!activity) return server::failure_reply(activity.error());
    const int day = today(context);
    const auto read = context.store.activities->read(caller.user->id, *activity, day);
    // The stored state goes through on_day with the same day number used for the read, so the
    // reply speaks of today. Nothing is written.
    return answer(progress_data(activities::on_day(read.state, day)));
}

Response daily_limit_reply(const StreakState& state) {
    // The refusal is told by code 403 in the body, and the counts come along so that the client
    // can show them.
    ordered_json body;
    body["code"] = 403;
    body["message"] = "今日参与次数已达上限";
    body["data"] = {{"current_count", state.runs_today}, {"daily_limit", activities::kDailyLimit}};
    return server::json_reply(body);
}

// The run counts by the record the service holds for its session, whatever the call says of it.
Response update(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto activity = named_activity(request, {"activity_id", "activity_type"});
    if (!activity) return server::failure_reply(activity.error());
    const auto session_id = request.fields.text("session_id").value_or("");
    // An id longer than 64 bytes gets the same reply as an absent one, before any lookup.
    if (session_id.empty() || session_id.size() > kLongestSessionId)
        return server::failure_reply("缺少 session_id");
    // The lookup is tied to the caller's own user id, so naming a session is not enough: the
    // record must be found under that user.
    const auto record = context.store.records->find_result(caller.user->id, session_id);
    if (!record) return server::failure_reply("未找到这次训练的记录");
    const auto achieved = activities::goals_reached(*record);
    if (!achieved) return server::failure_reply(achieved.error());

    const int day = today(context);
    // Filled inside the callback and read by the switch below, so change must have run the
    // callback before it returns.
    activities::RunStep step;
    context.store.activities->change(
        caller.user->id, *activity, day, session_id,
        [&](const store::ActivityStore::Read& read) -> std::optional<store::ActivityStore::Write> {
            step = activities::after_run(read.state, day, read.session_seen, *achieved);
            // Only a counted run is written. Other outcomes give the store nothing to save, yet
            // step still carries the state for the reply.
            if (step.outcome != activities::RunOutcome::counted) return std::nullopt;
            return store::ActivityStore::Write{step.next, *achieved, std::nullopt};
        });
    switch (step.outcome) {
        case activities::RunOutcome::daily_limit:
            return daily_limit_reply(step.next);
        case activities::RunOutcome::round_done:
            return server::failure_reply("本轮挑战已完成，请先领取奖励或重新开始");
        // Takes a counted run and any outcome not named above; both answer with progress, though
        // only the counted one was written.
        default: {
            auto data = progress_data(step.next);
            data["target_achieved"] = *achieved;
            return answer(std::move(data));
        }
    }
}

Response claim(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto activity = named_activity(request, {"activity_type"});
    if (!activity) return server::failure_reply(activity.error());
    const int day = today(context);
    // Carries the rules' reason out of the callback; when it is set, no Write was returned and no
    // reward entry was built.
    std::optional<std::string> refusal;
    context.store.activities->change(
        caller.user->id, *activity, day, {},
        [&](const store::ActivityStore::Read& read) -> std::optional<store::ActivityStore::Write> {
            auto step = activities::claim(read.state, day, *activity);
            refusal = step.refusal;
            if (refusal) return std::nullopt;
            ledger::NewEntry reward{caller.user->id, std::string(ledger::kEarned),
                                    activities::kRewardPoints, "连胜挑战奖励", step.reference,
                                    context.now()};
            // The claimed state and the ledger entry go back in one Write, so the store receives
            // them together. The middle field is empty because no run is being recorded, just as
            // the session id passed to change is empty.
            return store::ActivityStore::Write{step.next, std::nullopt, std::move(reward)};
        });
    if (refusal) return server::failure_reply(*refusal);
    return answer({{"reward_points", activities::kRewardPoints}}, "领取成功");
}

Response reset(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto activity = named_activity(request, {"activity_type"});
    if (!activity) return server::failure_reply(activity.error());
    const auto* asked = request.fields.json_value("reset_streak");
    // Only the JSON boolean true passes; the string "true" and the number 1 do not compare equal
    // to it.
    if (!asked || *asked != true) return server::failure_reply("缺少 reset_streak");
    const int day = today(context);
    StreakState next;
    context.store.activities->change(
        caller.user->id, *activity, day, {},
        [&](const store::ActivityStore::Read& read) -> std::optional<store::ActivityStore::Write> {
            next = activities::reset(read.state, day);
            // A reset has no refusal of its own: the callback always returns the new state, with
            // neither a run nor a reward.
            return store::ActivityStore::Write{next, std::nullopt, std::nullopt};
        });
    return answer(progress_data(next), "已重置");
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The error_code overload turns a missing file into nullopt instead of an exception. A file of
    // exactly 1024 * 1024 bytes still passes.
    if (ec || size > kLargestStrategyFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened has left the stream failed, so it is caught here as well.
    if (!in) return std::nullopt;
    return text.str();
}

// Read on every call, so that the operator's edits show at once.
Response strategy(ServiceContext& context) {
    const auto text = read_small_file(context.strategy_file);
    if (!text) {
        logs::error("strategy_file_unreadable", {{"path", context.strategy_file.string()}});
        return server::failure_reply("攻略数据暂不可用");
    }
    auto lists = activities::strategy_lists(*text);
    if (!lists) {
        // The client sees the same message as for an unreadable file; the log event and its reason
        // tell the operator which of the two happened.
        logs::error("strategy_file_invalid",
                    {{"path", context.strategy_file.string()}, {"reason", lists.error()}});
        return server::failure_reply("攻略数据暂不可用");
    }
    return answer(std::move(*lists));
}

}  // namespace

// The handlers keep a reference to context, so it must outlive the router. The configuration
// handler captures nothing, because its answer is the same for everyone.
void add_activity_routes(server::Router& router, ServiceContext& context) {
    router.on_post("activity/activity/get_activity_config.php",
                   [](const Request&) { return config(); });
    router.on_post("activity/activity/get_activity_progress_v2.php",
                   [&context](const Request& r) { return progress(context, r); });
    router.on_post("activity/activity/update_progress_v2.php",
                   [&context](const Request& r) { return update(context, r); });
    router.on_post("activity/activity/claim_reward.php",
                   [&context](const Request& r) { return claim(context, r); });
    router.on_post("activity/activity/reset_progress.php",
                   [&context](const Request& r) { return reset(context, r); });
    router.on_get("strategy/strategy_all.php",
                  [&context](const Request&) { return strategy(context); });
}

}  // namespace handlers
