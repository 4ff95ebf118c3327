/*
 * Serves the training camp calls: opening a camp, issuing a day's exercises, scoring the answers,
 * and building reports and history. One entry point checks the session user and dispatches on an
 * action name; a second saves the analysis and training plans that later days are drawn from. A
 * day must be issued before it can be submitted, and its daily report needs it scored. Camps and
 * days live in the store, and their status is worked out afresh from there. Submissions and
 * reports also share a gate, which lets a report wait for a submission still on its way.
 */
#include "handlers/camp.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "auth/secrets.h"
#include "camp/day_plan.h"
#include "camp/exercise_source.h"
#include "camp/lifecycle.h"
#include "camp/reports.h"
#include "camp/scoring.h"
#include "camp/submission_gate.h"
#include "core/dates.h"
#include "handlers/camp_views.h"
#include "handlers/identity.h"

namespace handlers {

namespace {

using nlohmann::json;
using server::Request;
using server::Response;

// A report asked before its day's submission arrived waits this long for it.
constexpr std::chrono::seconds kReportPatience{10};

// The message goes out under both "message" and "msg", and data defaults to an empty object, so
// those fields are present in every reply built here.
Response coded(int code, std::string_view message, json data = json::object()) {
    nlohmann::ordered_json body;
    body["code"] = code;
    body["message"] = message;
    body["msg"] = message;
    body["data"] = std::move(data);
    return server::json_reply(body);
}

Response no_camp() { return coded(404, "特训营会话不存在"); }

std::string text_field(const Request& request, std::string_view name) {
    return std::string(request.fields.text(name).value_or(""));
}

// A whole number sent as a number or as text; `fallback` when missing or unreadable.
int int_field(const Request& request, std::string_view name, int fallback) {
    // A JSON number loses its fraction, so 2.7 gives 2.
    if (const auto* value = request.fields.json_value(name); value && value->is_number())
        return int(value->get<double>());
    const auto text = request.fields.text(name);
    if (!text || text->empty()) return fallback;
    int value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text has to be the number: "3" gives 3, while "3a", "3 " and a value too large for
    // int give the fallback.
    return ec == std::errc() && end == text->data() + text->size() ? value : fallback;
}

// A single instance is shared by both routes, and so is its gate. Apart from that gate it keeps no
// state between calls.
class CampCalls {
  public:
    explicit CampCalls(ServiceContext& context) : context_(context) {}

    Response index(const Request& request) {
        auto user = session_user(context_, request);
        if (!user) return server::session_refused_reply();
        if (!names_caller(request, *user)) return coded(403, "无权访问该用户的特训营");
        std::string action;
        // An action in the query wins over one in the body, which is read only when the query has
        // none or an empty one.
        if (const auto it = request.query.find("action"); it != request.query.end()) action = it->second;
        if (action.empty()) action = text_field(request, "action");
        const auto handler = kActions.find(action);
        if (handler == kActions.end()) return coded(400, "未知的操作");
        // Actions receive a user who has already been identified and checked against userid, so
        // they do not repeat that; those that work on a named camp still have to check its owner
        // through own_camp.
        return (this->*(handler->second))(request, *user);
    }

    Response save_analysis(const Request& request) {
        auto user = session_user(context_, request);
        if (!user) return server::session_refused_reply();
        if (!names_caller(request, *user)) return coded(403, "无权访问该用户的特训营");
        auto camp = own_camp(request, *user);
        if (!camp) return no_camp();
        if (lifecycle(*camp).status != "active") return coded(1, "特训营已结束");
        const auto* baseline = request.fields.json_value("baselineData");
        const auto* plans = request.fields.json_value("trainingPlans");
        // Plans are checked before they are stored because issuing a day and writing its report
        // read them back later. New plans affect only days not yet issued: an issued day keeps its
        // stored segments.
        if (!baseline || !baseline->is_object() || !plans || !camp_views::plans_are_valid(*plans))
            return coded(400, "训练计划格式错误");
        context_.store.camps->save_analysis(camp->session_id, server::to_json_text(*baseline),
                                            server::to_json_text(*plans));
        return coded(0, "保存成功");
    }

  private:
    using Action = Response (CampCalls::*)(const Request&, const store::UserRecord&);
    static const std::map<std::string, Action, std::less<>> kActions;

    // `userid` may be left out or empty, or be the caller's own.
    static bool names_caller(const Request& request, const store::UserRecord& user) {
        if (!request.fields.has("userid")) return true;
        const auto named = request.fields.text("userid");
        // A userid that is present but yields no text passes only when it is JSON null; any other
        // such value is refused.
        if (!named) return request.fields.json_value("userid") && request.fields.json_value("userid")->is_null();
        return named->empty() || *named == user.userid;
    }

    // The caller's camp named by `sessionId` ("new_session" names nobody's).
    std::optional<store::CampRecord> own_camp(const Request& request, const store::UserRecord& user) {
        const auto id = text_field(request, "sessionId");
        if (id.empty() || id == "new_session") return std::nullopt;
        auto camp = context_.store.camps->find_camp(id);
        // Someone else's camp is treated just like one that does not exist, so every caller of
        // this method answers both with the same reply.
        if (!camp || camp->user_id != user.id) return std::nullopt;
        return camp;
    }

    // Camp days turn over at midnight in China, whatever the server's own time zone.
    int today() const { return core::china_date_of(context_.now()); }

    // Reads the days from the store on every call, so a result taken before a submission is out of
    // date after it.
    camp::Lifecycle lifecycle(const store::CampRecord& camp) {
        return camp_views::lifecycle_of(camp, context_.store.camps->days(camp.session_id), today());
    }

    Response open_camp(const Request&, const store::UserRecord& user) {
        store::CampRecord camp;
        camp.session_id = "camp_" + auth::random_token(16);
        camp.user_id = user.id;
        camp.start_date = today();
        camp.created_at = context_.now();
        // There is no look-up beforehand: the store's answer says whether the new record was
        // taken. On a refusal the client gets the session id the store returned, not the one made
        // above.
        const auto opening = context_.store.camps->open_camp(camp, camp::live_since(today()));
        if (!opening.created)
            return coded(1, "您当前已有活跃的特训营，请先完成当前特训营", {{"sessionId", opening.session_id}});
        return coded(0, "开通成功",
                     {{"sessionId", camp.session_id},
                      {"status", "active"},
                      {"startDate", core::format_dashed(camp.start_date)},
                      {"endDate", core::format_dashed(camp::camp_end_date(camp.start_date))}});
    }

    Response camp_status(const Request&, const store::UserRecord& user) {
        const auto camps = context_.store.camps->camps_of(user.id);
        if (camps.empty()) return coded(0, "暂无特训营", {{"status", "none"}});
        const auto& camp = camps.front();
        return coded(0, "", camp_views::status_json(camp, context_.store.camps->days(camp.session_id), today()));
    }

    // Gives back an issued day exactly as stored, even after the camp has ended; the status and
    // range checks apply only to a day being issued for the first time. Asking again therefore
    // never changes the exercises.
    Response exercises(const Request& request, const store::UserRecord& user) {
        auto camp = own_camp(request, user);
        if (!camp) return no_camp();
        const auto state = lifecycle(*camp);
        const int day = int_field(request, "dayNumber", 1);
        auto days = context_.store.camps->days(camp->session_id);
        const auto issued = std::find_if(days.begin(), days.end(), [day](const auto& d) { return d.day == day; });
        store::CampDay stored;
        if (issued != days.end()) {
            stored = *issued;
        } else {
            if (state.status != "active") return coded(1, "特训营已结束");
            // With a day_progress of 3, days 1 to 3 can be issued, and 0 or 4 is refused.
            if (day < 1 || day > state.day_progress) return coded(1, "该训练日尚未开放");
            const auto plan = camp::plan_for_day(camp_views::parse_or(camp->plans, json::array()), day);
            // The seed depends only on the camp and the day, so within one run of the program a
            // repeated first request, say after a failed cut, starts from the same random
            // sequence.
            const auto seed = std::hash<std::string>{}(camp->session_id + "/" + std::to_string(day));
            std::mt19937_64 rng(seed);
            const auto asks = camp::day_asks(plan, rng);
            auto segments = camp::cut_segments(*context_.store.market, asks, seed);
            if (!segments) return coded(1, segments.error());
            // The reply is built from what the store returns, not from the segments just cut, so
            // the client sees the day as the store has it. The empty string is the scored field:
            // empty means not submitted yet, which submit and report both test.
            stored = context_.store.camps->issue_day(
                camp->session_id, {day, asks.mode, server::to_json_text(*segments), "", 0, 0});
        }
        auto segments = camp_views::parse_or(stored.segments, json::array());
        // Counted before the segments are moved into the reply, as the moved-from value would no
        // longer have them.
        const auto count = segments.size();
        return coded(0, "",
                     {{"trainingSegments", std::move(segments)},
                      {"totalSegments", count},
                      {"userLevel", camp_views::user_level(*camp)},
                      {"dayNumber", day},
                      {"trainingMode", stored.mode}});
    }

    // Scores a day once. A repeated submission ignores the new answers and gets the stored result,
    // so a client may safely retry.
    Response submit(const Request& request, const store::UserRecord& user) {
        auto camp = own_camp(request, user);
        if (!camp) return no_camp();
        const int day = int_field(request, "dayNumber", 1);
        json scored;
        {
            // Held from reading the day until its score is stored. Without it two submissions for
            // one camp could both find the day unscored, and the second would overwrite the first.
            auto lock = gate_.lock_session(camp->session_id);
            const auto stored = camp_views::find_day(context_.store.camps->days(camp->session_id), day);
            if (!stored) return coded(1, "请先获取当日训练数据");
            if (stored->scored.empty()) {
                const auto* answers = request.fields.json_value("segments");
                // Scoring uses the segments stored at issue, not any the client sends back; the
                // client supplies only answers. Missing answers count as an empty list.
                scored = camp::score_day(camp_views::parse_or(stored->segments, json::array()),
                                         answers ? *answers : json::array());
                context_.store.camps->submit_day(camp->session_id, day, server::to_json_text(scored),
                                                 scored["score"].get<double>(), context_.now());
            } else {
                scored = camp_views::parse_or(stored->scored, json::object());
            }
        }
        // Comes after the score is stored and the session lock released, so a report waiting on
        // the gate finds the finished day when it looks again.
        gate_.submitted();
        // Taken after the day is stored, so the submission that finishes the last day already
        // reports isCampCompleted as true.
        const auto state = lifecycle(*camp);
        // Only four fields of each scored segment go to the client; the rest stay in the stored
        // result for the reports.
        json segments = json::array();
        for (const auto& s : scored.value("segments", json::array()))
            segments.push_back({{"segmentId", s["segmentId"]}, {"isCorrect", s["isCorrect"]},
                                {"score", s["score"]}, {"correctAnswer", s["correctAnswer"]}});
        return coded(0, "提交成功",
                     {{"dayNumber", day},
                      {"score", scored.value("score", 0.0)},
                      {"maxScore", scored.value("maxScore", 0.0)},
                      {"correctCount", scored.value("correctCount", 0)},
                      {"isCampCompleted", state.completed_days >= camp::kCampDays},
                      {"segments", std::move(segments)}});
    }

    Response completion(const Request& request, const store::UserRecord& user) {
        auto camp = own_camp(request, user);
        if (!camp) return no_camp();
        return coded(0, "", final_report(*camp, user));
    }

    // Shared by generate_completion_data and by get_report with type "final", so both give the
    // same report; only the wrapping differs.
    json final_report(const store::CampRecord& camp, const store::UserRecord& user) {
        const auto figures = camp_views::camp_figures(context_.store, camp);
        return camp::final_report(camp_views::scored_days(context_.store.camps->days(camp.session_id)),
                                  figures.first, figures.second, {camp.session_id, user.nickname});
    }

    Response report(const Request& request, const store::UserRecord& user) {
        const auto type = text_field(request, "type");
        std::optional<store::CampRecord> camp = own_camp(request, user);
        // Only a baseline report may leave the camp unnamed, and it then uses the first of the
        // user's camps. A sessionId that is given but matches none of them, "new_session"
        // included, still ends in the reply below.
        if (!camp && type == "baseline" && text_field(request, "sessionId").empty()) {
            const auto camps = context_.store.camps->camps_of(user.id);
            if (!camps.empty()) camp = camps.front();
        }
        if (!camp) return no_camp();
        if (type == "final") return coded(0, "", {{"report", final_report(*camp, user)}});
        if (type == "baseline")
            return coded(0, "", {{"report", camp_views::baseline_report(*camp)}});

        // "day" is tried first, then "dayNumber", then 1.
        const int day = int_field(request, "day", int_field(request, "dayNumber", 1));
        const auto session = camp->session_id;
        // The client asks for the report without waiting for its submission: give it time.
        gate_.wait_until(
            session,
            [&] {
                // Read from the store afresh at each check, as the submission arrives on another
                // thread. A day that was never issued ends the wait at once, since submit would
                // refuse it anyway.
                const auto d = camp_views::find_day(context_.store.camps->days(session), day);
                return !d || !d->scored.empty();
            },
            kReportPatience);
        // Read again because the wait may have ended by running out of time as well as by a
        // submission; the check below tells the two apart.
        const auto stored = camp_views::find_day(context_.store.camps->days(session), day);
        if (!stored || stored->scored.empty()) return coded(1, "该日训练尚未完成");
        const camp::ScoredDay scored{day, stored->mode, camp_views::parse_or(stored->scored, json::object())};
        // The plan comes from the camp's current plans, while the mode and scores are those stored
        // with the day.
        const auto plan = camp::plan_for_day(camp_views::parse_or(camp->plans, json::array()), day);
        return coded(0, "", {{"report", camp::daily_report(scored, plan, {session, user.nickname})}});
    }

    Response comparison(const Request& request, const store::UserRecord& user) {
        auto camp = own_camp(request, user);
        if (!camp) return no_camp();
        const auto figures = camp_views::camp_figures(context_.store, *camp);
        return coded(0, "", {{"comparison", camp::comparison_json(figures.first, figures.second)}});
    }

    json history(const store::UserRecord& user) {
        json list = json::array();
        const auto camps = context_.store.camps->camps_of(user.id);
        for (std::size_t i = 0; i < camps.size(); ++i) {
            const auto days = context_.store.camps->days(camps[i].session_id);
            const auto state = camp_views::lifecycle_of(camps[i], days, today());
            if (state.status == "active") continue;
            // Numbers run down the list: of three camps the first gets 3 and the last 1. An active
            // camp is skipped but still counted, so the others keep their numbers when it ends.
            list.push_back(camp_views::history_entry(camps[i], state, int(camps.size() - i)));
        }
        return list;
    }

    Response camp_data(const Request& request, const store::UserRecord& user) {
        if (text_field(request, "type") != "history") return coded(400, "不支持的数据类型");
        // Wraps the list in historyCamps, whereas get_history_camps returns the bare array as its
        // data; clients of each rely on that shape.
        return coded(0, "", {{"historyCamps", history(user)}});
    }

    Response history_camps(const Request&, const store::UserRecord& user) {
        return coded(0, "", history(user));
    }

    ServiceContext& context_;
    camp::SubmissionGate gate_;
};

// The four exercise actions share one handler: the training mode comes from the day's plan, not
// from the action's name. An action missing from this table is answered with 400.
const std::map<std::string, CampCalls::Action, std::less<>> CampCalls::kActions = {
    {"open_camp", &CampCalls::open_camp},
    {"camp_status", &CampCalls::camp_status},
    {"get_training_data", &CampCalls::exercises},
    {"get_prediction_data", &CampCalls::exercises},
    {"get_trading_data", &CampCalls::exercises},
    {"get_comprehensive_data", &CampCalls::exercises},
    {"submit_training", &CampCalls::submit},
    {"generate_completion_data", &CampCalls::completion},
    {"get_report", &CampCalls::report},
    {"get_camp_comparison", &CampCalls::comparison},
    {"get_camp_data", &CampCalls::camp_data},
    {"get_history_camps", &CampCalls::history_camps},
};

}  // namespace

// The lambdas share ownership of the calls object, which lives as long as either route does. It
// holds the context by reference, so the context must outlive them.
void add_camp_routes(server::Router& router, ServiceContext& context) {
    auto calls = std::make_shared<CampCalls>(context);
    // Cutting a day's exercises reads many stocks, and a report may wait for its submission:
    // both stay off the threads that answer everyone else.
    router.on_slow_post("instructor/index.php",
                        [calls](const Request& request) { return calls->index(request); });
    router.on_post("instructor/save_camp_analysis.php",
                   [calls](const Request& request) { return calls->save_analysis(request); });
}

}  // namespace handlers
