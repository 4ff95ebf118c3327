/*
 * Sets up the demo market in the store. An empty store is filled with a generated universe; a
 * store that already holds demo stocks gets only the days it lacks; one with stocks from other
 * sources alone is left as it is. Extending regenerates each series from its listing and cuts off
 * the stored part, which works because the same inputs give the same bars.
 */
#include "market/demo_market.h"

#include <set>
#include <string>

#include "core/dates.h"
#include "core/log.h"
#include "market/calendar.h"
#include "market/demo_bars.h"
#include "market/pinyin.h"
#include "market/stock_rules.h"

namespace market {

namespace {

constexpr const char* kSource = "demo";

store::StockData stock_data(const DemoStock& stock, DemoSeries series, int last_date) {
    store::StockData data;
    // The stock carries its name as of last_date, with any ST prefix of that day, and the initials
    // are taken from that same name.
    const std::string name = demo_name_on(stock, last_date);
    data.stock = {stock.ts_code, name,   pinyin_initials(name), *board_of(stock.ts_code),
                  stock.theme,   kSource};
    data.bars = std::move(series.bars);
    data.names = std::move(series.names);
    return data;
}

// Keeps the bars after `after` and the names of those days.
void keep_after(store::StockData& data, int after) {
    std::erase_if(data.bars, [after](const store::DailyBar& bar) { return bar.date <= after; });
    std::erase_if(data.names,
                  [after](const store::NamePeriod& period) { return period.last_date <= after; });
    // A period that spans the cut is shortened: with after at 20240115, one from 20240102 to
    // 20240320 now starts on 20240116.
    if (!data.names.empty() && data.names.front().first_date <= after) {
        data.names.front().first_date = core::add_days(after, 1);
    }
}

void fill(store::MarketStore& market, const DemoOptions& options, int last_date) {
    const auto stocks = demo_universe(options.stock_count, options.first_listing);
    const MarketMoves moves = demo_market_moves(last_date);
    std::vector<store::StockData> batch;
    std::size_t bars = 0;
    for (const auto& stock : stocks) {
        batch.push_back(stock_data(stock, demo_series(stock, moves, last_date), last_date));
        bars += batch.back().bars.size();
    }
    // extend needs this value to draw the same universe again on a later run.
    market.set_market_note("demo_first_listing", std::to_string(options.first_listing));
    market.merge_stocks(batch);
    logs::info("demo_market_filled", {{"stocks", std::to_string(stocks.size())},
                                      {"bars", std::to_string(bars)},
                                      {"through", core::format_compact(last_date)}});
}

void extend(store::MarketStore& market, const std::vector<store::StockEntry>& stored,
            int last_date) {
    const auto note = market.market_note("demo_first_listing");
    // Without a note the default of DemoOptions is used; a note that is not a number makes stoi
    // throw.
    const int first_listing = note ? std::stoi(*note) : DemoOptions{}.first_listing;
    std::set<std::string> codes;
    for (const auto& entry : stored) codes.insert(entry.ts_code);
    // The universe is drawn in a fixed order, so the first n stocks are always the same.
    const auto stocks = demo_universe(int(stored.size()), first_listing);
    const MarketMoves moves = demo_market_moves(last_date);
    std::vector<store::StockData> batch;
    for (const auto& stock : stocks) {
        // Skips drawn stocks that the store does not hold as demo stocks, so extending adds no new
        // ones.
        if (!codes.count(stock.ts_code)) continue;
        const auto last = market.last_bar_date(stock.ts_code);
        if (last && *last >= last_date) continue;
        auto data = stock_data(stock, demo_series(stock, moves, last_date), last_date);
        // A stock without any bars keeps its whole series.
        if (last) keep_after(data, *last);
        batch.push_back(std::move(data));
    }
    if (batch.empty()) return;
    market.merge_stocks(batch);
    logs::info("demo_market_extended", {{"stocks", std::to_string(batch.size())},
                                        {"through", core::format_compact(last_date)}});
}

}  // namespace

void prepare_demo_market(store::MarketStore& market, const DemoOptions& options) {
    // The last trading day before today, so today never gets a bar, even when it is a trading day.
    const int last_date = previous_trading_day(options.today);
    if (!market.has_stocks()) return fill(market, options, last_date);
    const auto stored = market.stocks_of_source(kSource);
    // Imported stocks in the same store are not touched, since only those of the demo source are
    // passed on.
    if (!stored.empty()) extend(market, stored, last_date);
}

}  // namespace market
