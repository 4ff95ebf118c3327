/*
 * Finds a stretch of stored bars for each ask of a day. Stocks are shuffled by the seed and read
 * one at a time until every ask has a segment; further finds are kept as spares, and asks still
 * open at the end take one of these. The random choices come from one generator, so their order
 * matters: the same seed and market data repeat the same day.
 */
#include "camp/exercise_source.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "camp/exercises.h"

namespace camp {

namespace {

// Enough stocks for the rarest patterns many times over; the rest of a large market is not read.
constexpr std::size_t kMostStocksRead = 800;

StockSeries read_series(store::MarketStore& market, const store::StockSummary& stock) {
    StockSeries series{stock.ts_code, stock.name, {}, {}, {}};
    for (const auto& bar : market.bars(stock.ts_code, 19000101, 29991231)) {
        series.dates.push_back(bar.date);
        // The store holds prices in thousandths: 12340 becomes 12.34.
        series.candles.push_back({double(bar.open) / 1000, double(bar.high) / 1000,
                                  double(bar.low) / 1000, double(bar.close) / 1000});
        series.volumes.push_back(bar.volume);
    }
    return series;
}

// A find's position counts within its own series, so the two are kept together; the shared pointer
// keeps the series alive after the loop has moved on.
struct Spare {
    std::shared_ptr<const StockSeries> series;
    Find find;
};

}  // namespace

core::Result<nlohmann::json> cut_segments(store::MarketStore& market, const DayAsks& day,
                                          std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto stocks = market.all_stocks();
    std::shuffle(stocks.begin(), stocks.end(), rng);
    if (stocks.size() > kMostStocksRead) stocks.resize(kMostStocksRead);

    std::vector<std::optional<nlohmann::json>> segments(day.asks.size());
    std::size_t missing = day.asks.size();
    std::map<SegmentKind, std::vector<Spare>> spares;  // finds of other stocks, for substitutes

    for (const auto& stock : stocks) {
        if (missing == 0) break;
        auto series = std::make_shared<const StockSeries>(read_series(market, stock));
        // One find per pattern and kind from each stock, so that a day spreads over many stocks.
        std::map<std::pair<std::string, SegmentKind>, bool> used;
        for (std::size_t i = 0; i < day.asks.size(); ++i) {
            const auto& ask = day.asks[i];
            if (segments[i] || used[{ask.pattern, ask.kind}]) continue;
            // Marked before the search, so a pattern this stock lacks is not searched for again by
            // a later ask.
            used[{ask.pattern, ask.kind}] = true;
            const auto finds = find_all(*series, *find_pattern(ask.pattern), bars_after(ask.kind));
            if (finds.empty()) continue;
            std::uniform_int_distribution<std::size_t> pick(0, finds.size() - 1);
            segments[i] = build_segment(*series, finds[pick(rng)], ask.kind, int(i));
            --missing;
            // Kept by kind, as each kind needs its own number of bars after the pattern.
            auto& spare = spares[ask.kind];
            if (finds.size() > 1 && spare.size() < day.asks.size()) spare.push_back({series, finds[pick(rng)]});
        }
    }

    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < day.asks.size(); ++i) {
        if (!segments[i]) {
            auto& spare = spares[day.asks[i].kind];
            if (spare.empty()) return core::Failure{"没有可用的训练段"};
            // Built from the spare's find, so the segment names the pattern it shows and not the
            // one asked for. The id stays the ask's place.
            segments[i] = build_segment(*spare.back().series, spare.back().find, day.asks[i].kind, int(i));
            spare.pop_back();
        }
        list.push_back(std::move(*segments[i]));
    }
    return list;
}

}  // namespace camp
