/*
 * Answers the public market calls: daily bars, stock search, random picks, the full stock list and
 * the week's strongest stocks. Apart from the random picks, a handler asks the store for the
 * current data version and hands it to a cache with a function that builds the JSON when needed.
 * Bars and searches have many possible answers and sit in caches bounded by bytes; the search
 * index and the two lists keep one value each. The handlers share these caches through one
 * MarketAnswers object.
 */
#include "handlers/market.h"

#include <memory>

#include "core/dates.h"
#include "core/text.h"
#include "handlers/answer_cache.h"
#include "handlers/bar_rows.h"
#include "handlers/versioned.h"
#include "market/stock_rules.h"
#include "market/stock_search.h"
#include "market/strong_list.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;
using server::Request;
using server::Response;

constexpr int kSearchLimit = 20;
// In bytes: ten Chinese characters at three bytes each take 30 and fit, eleven take 33 and do not.
constexpr std::size_t kLongestSearch = 32;
constexpr int kRandomPicks = 10;
constexpr std::size_t kStrongCount = 10;
// Room for a few thousand one-year windows; a whole history of one stock is about 300 KB.
constexpr std::size_t kBarAnswerBytes = 48u << 20;
constexpr std::size_t kSearchAnswerBytes = 4u << 20;

// The answers of one service, each made again only when its data's version moves on.
struct MarketAnswers {
    AnswerCache bars{kBarAnswerBytes};
    AnswerCache searches{kSearchAnswerBytes};
    // Built from the whole stock universe, so it is kept apart from the answers: a search for new
    // text reuses it.
    Versioned<market::StockSearch> search_index;
    Versioned<std::string> stock_list;
    Versioned<std::string> strong_list;
};

// Unreadable dates are an error the client sees, while an unknown code form or a start after the
// end is simply a window with no bars.
Response bars(ServiceContext& context, AnswerCache& cache, const Request& request) {
    const auto code = market::normalize_ts_code(request.fields.text("code").value_or(""));
    const auto first = core::parse_compact_date(request.fields.text("start_date").value_or(""));
    const auto last = core::parse_compact_date(request.fields.text("end_date").value_or(""));
    if (!first || !last) return server::failure_reply("日期格式应为 YYYYMMDD");
    if (!code || *first > *last) return server::json_text_reply("[]");
    // Made from the parsed values, not the raw text, so different spellings of one code share an
    // entry. The spaces keep the parts from running together.
    const std::string key = *code + ' ' + std::to_string(*first) + ' ' + std::to_string(*last);
    // Keyed to the market version rather than the universe version, since new bars change this
    // answer even when the list of stocks stays the same.
    return server::json_text_reply(cache.get(context.store.market->market_version(), key, [&] {
        return bar_rows_json(*code, context.store.market->bars(*code, *first, *last));
    }));
}

// The short form shared by search and random picks. An empty input gives an empty array, not null.
ordered_json brief_list(const std::vector<store::StockSummary>& stocks) {
    ordered_json list = ordered_json::array();
    for (const auto& stock : stocks)
        list.push_back({{"ts_code", stock.ts_code}, {"name", stock.name}});
    return list;
}

// The caller passes the version it has already read, so the index and the answer made from it are
// filed under the same one. The shared pointer keeps an index alive while a search runs, even if a
// newer one replaces it.
std::shared_ptr<const market::StockSearch> search_index(ServiceContext& context,
                                                        MarketAnswers& answers,
                                                        const std::string& version) {
    return answers.search_index.get(
        version, [&] { return market::StockSearch(context.store.market->all_stocks()); });
}

Response search(ServiceContext& context, MarketAnswers& answers, const Request& request) {
    const auto text = core::trim(request.fields.text("query").value_or(""));
    // Text that cannot match gets an empty list, not an error, and never becomes a cache key.
    if (text.empty() || text.size() > kLongestSearch || !core::is_valid_utf8(text) ||
        core::has_control_characters(text)) {
        return server::json_text_reply("[]");
    }
    // Read once and used for both the answer and the index.
    const std::string version = context.store.market->universe_version();
    return server::json_text_reply(answers.searches.get(version, std::string(text), [&] {
        return server::to_json_text(
            brief_list(search_index(context, answers, version)->find(text, kSearchLimit)));
    }));
}

Response random_pick(ServiceContext& context) {
    // Not cached, because a stored answer would repeat the same picks.
    return server::json_reply(brief_list(context.store.market->random_stocks(kRandomPicks)));
}

// The last day with bars ("YYYYMMDD", "" without data): windows that end later find nothing.
std::string data_end(ServiceContext& context) {
    const auto latest = context.store.market->latest_bar_date();
    return latest ? core::format_compact(*latest) : "";
}

// The client sends the version it holds. If that is current it gets a short body without the
// stocks; otherwise the whole list comes with the version to send next time.
Response stock_list(ServiceContext& context, Versioned<std::string>& cache,
                    const Request& request) {
    const std::string version = context.store.market->universe_version();
    const std::string end = data_end(context);
    if (request.fields.text("version").value_or("") == version) {
        ordered_json body;
        body["code"] = 0;
        body["version"] = version;
        body["unchanged"] = true;
        // Sent even when the list is unchanged, because new bars may have come in since the client
        // last asked.
        body["data_end"] = end;
        return server::json_reply(body);
    }
    // New bars move the end without changing the universe, so both key the cached answer.
    return server::json_text_reply(cache.get(version + "/" + end, [&] {
        ordered_json stocks = ordered_json::array();
        for (const auto& stock : context.store.market->all_stocks()) {
            stocks.push_back(
                {{"ts_code", stock.ts_code}, {"name", stock.name}, {"cnspell", stock.cnspell}});
        }
        ordered_json body;
        body["code"] = 0;
        body["version"] = version;
        body["data_end"] = end;
        body["stocks"] = std::move(stocks);
        return server::to_json_text(body);
    }));
}

// Follows the latest day with bars, not the clock, so the list stays filled over weekends and
// holidays. Without bars it returns before the cache, and the failure is not stored.
Response strong_list(ServiceContext& context, Versioned<std::string>& cache) {
    const auto latest = context.store.market->latest_bar_date();
    if (!latest) return server::failure_reply("暂无行情数据");
    return server::json_text_reply(cache.get(context.store.market->market_version(), [&] {
        const auto week = market::strong_week(*latest);
        ordered_json stocks = ordered_json::array();
        // The change is measured from the close of the week before to the close of this one, hence
        // both week ends.
        const auto closes =
            context.store.market->weekly_closes(week.previous_week_end, week.week_end);
        for (const auto& stock : market::strongest(closes, kStrongCount)) {
            stocks.push_back({{"name", stock.name},
                              {"code", stock.code},
                              {"change", stock.change},
                              {"concept", stock.theme}});
        }
        ordered_json body;
        // Success is 200 in this body, where stock_list answers 0; clients of each call read their
        // own value.
        body["code"] = 200;
        body["data"] = {{"stocks", std::move(stocks)},
                        {"period_name", week.period_name},
                        {"update_time", core::format_dashed(week.week_end)}};
        return server::to_json_text(body);
    }));
}

}  // namespace

// The handlers hold the context by reference, so it must outlive the router. The caches are shared
// by pointer and live as long as the handlers do.
void add_market_routes(server::Router& router, ServiceContext& context) {
    auto answers = std::make_shared<MarketAnswers>();
    // The result is dropped here; the index itself stays in the shared answers and serves searches
    // until the universe version changes.
    search_index(context, *answers, context.store.market->universe_version());  // before the first
    router.on_get("stock.php", [&context, answers](const Request& r) {
        return bars(context, answers->bars, r);
    });
    router.on_get("search.php",
                  [&context, answers](const Request& r) { return search(context, *answers, r); });
    router.on_get("ram_search.php", [&context](const Request&) { return random_pick(context); });
    router.on_get("stock_list.php", [&context, answers](const Request& r) {
        return stock_list(context, answers->stock_list, r);
    });
    router.on_get("strong/get_strong_list.php", [&context, answers](const Request&) {
        return strong_list(context, answers->strong_list);
    });
}

}  // namespace handlers
