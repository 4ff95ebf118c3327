/*
 * Serves two read-only feeds, the scrolling news line and the notice list, both built anew from
 * the store on each call. The news reply wraps its items in a code and data envelope, while the
 * notices go out as a bare array. The routes hold the context by reference, so it must outlive the
 * router.
 */
#include "handlers/content.h"

#include "core/dates.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;
using server::Request;
using server::Response;

// The text keeps its {placeholders}; ext_data carries the values under the same names. {icon} has
// no value here.
ordered_json marquee_item(std::string content, ordered_json words) {
    return {{"content", std::move(content)}, {"ext_data", std::move(words)}};
}

// News lines from what the service holds: how far the data reaches and how much is trained.
Response marquee(ServiceContext& context) {
    ordered_json items = ordered_json::array();
    // With no bars stored there is no date to report and the line is left out.
    if (const auto latest = context.store.market->latest_bar_date()) {
        items.push_back(marquee_item("{icon} 行情数据已更新至 {date}",
                                     {{"date", core::format_dashed(*latest)}}));
    }
    // A count of nobody is no news: the line waits for the first finished run.
    if (const auto figures = context.store.records->community_figures(); figures.results > 0) {
        items.push_back(marquee_item(
            "{icon} 已有 {users} 位学员在澄岳训练营完成 {runs} 次训练",
            {{"users", std::to_string(figures.users)}, {"runs", std::to_string(figures.results)}}));
    }
    // Added unconditionally, so data is never empty. The explicit object() makes ext_data {}
    // rather than null.
    items.push_back(
        marquee_item("{icon} 每周五晚更新强势标的，快去强势训练看看", ordered_json::object()));
    ordered_json body;
    body["code"] = 200;
    body["data"] = std::move(items);
    return server::json_reply(body);
}

Response notifications(ServiceContext& context) {
    ordered_json list = ordered_json::array();
    // With no notices the reply is [].
    for (const auto& notice : context.store.content->notices()) {
        list.push_back({{"id", notice.id},
                        {"title", notice.title},
                        {"summary", notice.summary},
                        {"content", notice.content},
                        {"created_at", notice.created_at},
                        {"important", notice.important}});
    }
    return server::json_reply(list);
}

}  // namespace

void add_content_routes(server::Router& router, ServiceContext& context) {
    router.on_get("marquee.php", [&context](const Request&) { return marquee(context); });
    router.on_get("news/get_notifications.php",
                  [&context](const Request&) { return notifications(context); });
}

}  // namespace handlers
