/*
 * Picks the stretch of daily bars a battle or race is played on. choose_race_window and
 * choose_window settle on a stock, choose_window_in draws a start that leaves room on both sides,
 * and window_at cuts the bars and rebases the indexes. Failure at any step comes back as an empty
 * optional. Bars are expected in ascending date order.
 */
#include "realtime/battle_window.h"

#include "core/dates.h"
#include "realtime/random_codes.h"

namespace realtime {

namespace {
constexpr int kStocksTried = 8;
}

std::optional<BattleWindow> window_at(const store::StockSummary& stock,
                                      const std::vector<store::DailyBar>& bars, int start,
                                      int days) {
    if (start < 0 || start + days >= int(bars.size())) return std::nullopt;
    BattleWindow window;
    window.stock_code = stock.ts_code;
    window.stock_name = stock.name;
    window.start_date = bars[start].date;
    window.end_date = bars[start + days].date;
    window.new_start_date = core::add_days(window.start_date, -kHistoryDays);
    if (bars.front().date > window.new_start_date) return std::nullopt;
    window.market.limit = price_limit(stock.ts_code, stock.name);
    // Indexes are rebased to the trimmed series: if the history begins at bar 80, start 200
    // becomes start_index 120. Copying stops at the last playable bar, so end_index is also the
    // last close.
    for (int i = 0; i <= start + days; ++i) {
        if (bars[i].date < window.new_start_date) continue;
        if (i == start) window.start_index = int(window.market.closes.size());
        window.market.closes.push_back(double(bars[i].close) / 1000.0);
        window.dates.push_back(bars[i].date);
    }
    window.end_index = window.start_index + days;
    return window;
}

std::optional<BattleWindow> choose_window_in(store::MarketStore& market,
                                             const store::StockSummary& stock, int days) {
    const auto bars = market.bars(stock.ts_code, 19000101, 99991231);
    // One bar of history, the start bar and `days` more are the least that could work; this also
    // keeps front() below off an empty list.
    if (bars.size() < std::size_t(days + 2)) return std::nullopt;
    // The earliest start with a whole half year of history before it.
    const int floor_date = core::add_days(bars.front().date, kHistoryDays);
    int first = 0;
    while (first < int(bars.size()) && bars[first].date < floor_date) ++first;
    // The last start that still has `days` bars after it: 500 bars and 60 days give 439. With
    // first at 120, the draw covers 320 starts, both ends included.
    const int last = int(bars.size()) - 1 - days;
    if (first > last) return std::nullopt;
    return window_at(stock, bars, first + int(random_below(std::uint32_t(last - first + 1))), days);
}

std::optional<BattleWindow> choose_window(store::MarketStore& market, int days) {
    for (const auto& stock : market.random_stocks(kStocksTried)) {
        if (auto window = choose_window_in(market, stock, days)) return window;
    }
    return std::nullopt;
}

std::optional<BattleWindow> choose_race_window(store::MarketStore& market,
                                               const store::RaceRoom& room) {
    const int days = room.settings.duration_days;
    if (room.settings.stock_code.empty()) return choose_window(market, days);
    const auto stock = market.find_stock(room.settings.stock_code);
    // A chosen stock that is unknown, or too short for a window, yields nothing rather than
    // falling back to a random one.
    if (!stock) return std::nullopt;
    return choose_window_in(market, {stock->ts_code, stock->name, stock->cnspell}, days);
}

}  // namespace realtime
