/*
 * Answers the report calls in two steps: the POST calls, tied to a user and a session id, request
 * or look up a report and hand back links, and the two GET calls serve the page or PDF named by
 * the key in such a link. asked_report guards the POST calls, settling user and session id before
 * the desk is asked. One ReportDesk, shared through Reports, stands behind all the routes, so a
 * key handed out by one can be looked up by another.
 */
#include "handlers/reports.h"

#include <memory>

#include "handlers/frame_policy.h"
#include "handlers/identity.h"
#include "reports/report_desk.h"
#include "reports/report_sources.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;
using nlohmann::ordered_json;

// A period report may name every run of the record book (3,000 ids) beside its prompt.
constexpr std::size_t kReportRequestLimit = 256 * 1024;
// At their longest, 3,000 ids of 64 characters with quotes and a comma take 3,000 x 67 = 201,000
// of the 262,144 bytes allowed, so raising this or kLongestSessionId means checking
// kReportRequestLimit too.
constexpr std::size_t kPeriodRunsLimit = 3000;
constexpr std::size_t kLongestSessionId = 64;

// The state shared by the report routes. context is only referenced and must outlive them; the
// desk takes its clock from context.now.
struct Reports {
    explicit Reports(ServiceContext& c) : context(c), desk(c.now) {}
    ServiceContext& context;
    reports::ReportDesk desk;
};

bool valid_session_id(std::string_view id) {
    if (id.empty() || id.size() > kLongestSessionId) return false;
    // The cast matters: isalnum is undefined for negative char values, which bytes above 127 can
    // be.
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// The number 2 and the text "2" both give "2"; without productId the result is "1", a run report.
std::string product_of(const Request& request) {
    if (const auto* value = request.fields.json_value("productId"); value && value->is_number_integer())
        return std::to_string(value->get<long long>());
    return std::string(request.fields.text("productId").value_or("1"));
}

std::string page_url(const ServiceContext& context, const std::string& key) {
    return context.public_url + "/report/page.php?key=" + key;
}

// code is 0 for ready and generating alike, so has_report and report_status tell them apart. Only
// a ready report carries a link.
Response status_reply(const reports::ReportState& state, const ServiceContext& context) {
    ordered_json answer;
    switch (state.kind) {
        case reports::ReportState::Kind::ready:
            answer = {{"code", 0}, {"has_report", true}, {"report_status", "ready"},
                      {"report_url", page_url(context, state.key)}};
            break;
        case reports::ReportState::Kind::generating:
            answer = {{"code", 0}, {"has_report", false}, {"report_status", "generating"}};
            break;
        case reports::ReportState::Kind::error:
            answer = {{"code", 1}, {"has_report", false}, {"report_status", "error"},
                      {"message", state.message}};
            break;
    }
    return server::json_reply(answer);
}

// The session ids of a period's runs: a JSON list of texts.
core::Result<std::vector<std::string>> period_ids(const Request& request) {
    const auto* list = request.fields.json_value("session_ids");
    if (!list || !list->is_array() || list->empty()) return core::Failure{"缺少 session_ids"};
    if (list->size() > kPeriodRunsLimit) return core::Failure{"所选记录过多"};
    std::vector<std::string> ids;
    for (const auto& item : *list) {
        // is_string is tested first because get_ref throws on another type. One bad id refuses the
        // whole list.
        if (!item.is_string() || !valid_session_id(item.get_ref<const std::string&>()))
            return core::Failure{"session_ids 格式错误"};
        ids.push_back(item.get<std::string>());
    }
    return ids;
}

// Either user is set and session_id has passed its check, or user is empty and refusal is the
// reply to send. Handlers test user before using the rest.
struct Asked {
    std::optional<store::UserRecord> user;
    std::string session_id;
    Response refusal;
};

// The token's user. Some callers (the summary's check) send no `openid`; one that is sent must be
// the token's own.
Asked asked_report(Reports& reports, const Request& request) {
    Caller caller;
    if (request.fields.has("openid")) {
        caller = identify_caller(reports.context, request);
    } else {
        caller.user = session_user(reports.context, request);
        // session_user yields only a user or nothing, so the refusal is filled in here;
        // identify_caller brings its own.
        if (!caller.user) caller.refusal = server::session_refused_reply();
    }
    if (!caller.user) return {std::nullopt, {}, caller.refusal};
    const auto session_id = request.fields.text("session_id").value_or("");
    if (!valid_session_id(session_id))
        return {std::nullopt, {}, server::failure_reply("缺少或无效的 session_id")};
    return {std::move(caller.user), std::string(session_id), {}};
}

// Picks a builder by product, then answers with the state the desk returns. Product 2 covers the
// runs listed in session_ids while session_id still names the report itself; 1 and 3 build from
// the single run session_id names.
Response get_report(Reports& reports, const Request& request) {
    auto asked = asked_report(reports, request);
    if (!asked.user) return asked.refusal;
    auto& context = reports.context;
    const auto product = product_of(request);
    reports::Builder builder;
    if (product == "2") {
        auto ids = period_ids(request);
        // Bad ids and an unknown product are answered in the shape of a report state: code 1 with
        // report_status "error".
        if (!ids) return status_reply({reports::ReportState::Kind::error, {}, ids.error()}, context);
        builder = reports::period_report_builder(context.store, asked.user->id, asked.session_id,
                                                 std::move(*ids), context.now);
    } else if (product == "1" || product == "3") {
        builder = reports::run_report_builder(context.store, asked.user->id, asked.session_id,
                                              context.now);
    } else {
        return status_reply({reports::ReportState::Kind::error, {}, "产品配置错误"}, context);
    }
    return status_reply(reports.desk.request(asked.user->id, asked.session_id, std::move(builder)),
                        context);
}

// Only looks up: no builder is passed, so unlike get_report this call has nothing to build a
// report from. with_error adds an error text when no report is ready, the one difference between
// the two routes that use it.
Response check_report(Reports& reports, const Request& request, bool with_error) {
    auto asked = asked_report(reports, request);
    if (!asked.user) return asked.refusal;
    const auto key = reports.desk.ready_key(asked.user->id, asked.session_id);
    if (key) {
        return server::json_reply(
            ordered_json{{"has_report", true}, {"report_url", page_url(reports.context, *key)}});
    }
    ordered_json answer = {{"has_report", false}, {"report_url", ""}};
    if (with_error) answer["error"] = "报告尚未生成";
    return server::json_reply(answer);
}

Response get_pdf(Reports& reports, const Request& request) {
    auto asked = asked_report(reports, request);
    if (!asked.user) return asked.refusal;
    const auto pdf = reports.desk.pdf(asked.user->id, asked.session_id);
    if (!pdf.ready) return server::json_reply(ordered_json{{"code", 1}, {"message", pdf.message}});
    return server::json_reply(ordered_json{
        {"code", 0}, {"pdf_url", reports.context.public_url + "/report/pdf.php?key=" + pdf.key}});
}

constexpr const char* kMissingReport =
    "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>报告不存在</title>"
    "</head><body><p>报告不存在或已过期，请返回重新加载。</p></body></html>";

// The key alone selects the report here; no user is looked up. A missing key is treated as empty
// text, and a key without a page gets the 404 page.
Response report_page(Reports& reports, const Request& request) {
    const auto key = request.fields.text("key").value_or("");
    auto html = reports.desk.page(std::string(key));
    if (!html) return frameable_html_reply(kMissingReport, reports.context, 404);
    return frameable_html_reply(std::move(*html), reports.context);
}

Response report_pdf(Reports& reports, const Request& request) {
    const auto key = request.fields.text("key").value_or("");
    auto bytes = reports.desk.pdf_bytes(std::string(key));
    if (!bytes) return server::transport_failure_reply(404, "报告不存在或已过期");
    Response response;
    response.content_type = "application/pdf";
    response.body = std::move(*bytes);
    // no-store tells browsers and proxies not to keep a copy of the PDF.
    response.headers.emplace_back("Cache-Control", "private, no-store");
    return response;
}

}  // namespace

void add_report_routes(server::Router& router, ServiceContext& context) {
    // Each handler holds a copy of the shared pointer, so Reports lives as long as a route that
    // uses it.
    auto reports = std::make_shared<Reports>(context);
    router.on_post(
        "report/new_get_report.php", [reports](const Request& r) { return get_report(*reports, r); },
        kReportRequestLimit);
    router.on_post("report/new_check_report.php",
                   [reports](const Request& r) { return check_report(*reports, r, false); });
    router.on_post("report/get_report.php",
                   [reports](const Request& r) { return check_report(*reports, r, true); });
    router.on_post("report/get_pdf.php", [reports](const Request& r) { return get_pdf(*reports, r); });
    router.on_get("report/page.php", [reports](const Request& r) { return report_page(*reports, r); });
    router.on_get("report/pdf.php", [reports](const Request& r) { return report_pdf(*reports, r); });
}

}  // namespace handlers
