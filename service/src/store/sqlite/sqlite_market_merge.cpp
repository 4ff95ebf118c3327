/*
 * Merges batches of stock data into the stocks, stock_names and bars tables. Each stock is found
 * or inserted first, then its name periods are combined, and its bars are written last. After the
 * batch, change counters and the newest bar date are updated in the meta entries. No transaction
 * is opened here, so the caller must hold one to keep a batch whole.
 */
#include <algorithm>
#include <optional>

#include "store/name_periods.h"
#include "store/sqlite/sqlite_market_shared.h"

namespace store::sqlite {

namespace {

constexpr const char* kInsertStock =
    "INSERT INTO stocks (ts_code, name, cnspell, board, concept, source) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kUpdateStock =
    "UPDATE stocks SET name = ?, cnspell = ?, board = ?, concept = ?, source = ? WHERE id = ?";
constexpr const char* kNamePeriodsOfStock =
    "SELECT first_date, last_date, name FROM stock_names WHERE stock_id = ? ORDER BY first_date";
constexpr const char* kDeleteNamePeriodsOfStock = "DELETE FROM stock_names WHERE stock_id = ?";
constexpr const char* kInsertNamePeriod =
    "INSERT INTO stock_names (stock_id, first_date, last_date, name) VALUES (?, ?, ?, ?)";
// A bar already stored for that stock and date is overwritten, so merging the same bars again
// leaves one row per date with the latest values.
constexpr const char* kUpsertBar =
    "INSERT INTO bars (stock_id, trade_date, open, high, low, close, volume) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(stock_id, trade_date) DO UPDATE SET "
    "open = excluded.open, high = excluded.high, low = excluded.low, close = excluded.close, "
    "volume = excluded.volume";
// Finds bars through their stock's source, so it must run before kDeleteDemoStocks removes those
// stocks.
constexpr const char* kDeleteDemoBars =
    "DELETE FROM bars WHERE stock_id IN (SELECT id FROM stocks WHERE source = 'demo')";
constexpr const char* kDeleteDemoStocks = "DELETE FROM stocks WHERE source = 'demo'";

// An older batch must not rename a stock: the name follows the newest bars.
bool update_entry(Connection& db, std::int64_t id, const StockData& data) {
    // merge_one has just found this stock on the same connection, so the row is expected and the
    // step result is not checked.
    auto stored_row = db.use(kFindStock);
    stored_row.bind(1, data.stock.ts_code);
    stored_row.step();
    StockEntry stored = read_entry(stored_row);
    std::optional<int> stored_last;
    {
        // This must be read before the batch's own bars are written; afterwards the batch could
        // never look older than the store.
        auto last = db.use(kLastBarOfStock);
        last.bind(1, data.stock.ts_code);
        if (last.step() && !last.is_null(0)) stored_last = int(last.int64(0));
    }
    // With a stored last date of 110, a batch ending at 105 is older and one ending at 110 counts
    // as newer. A batch without bars, or a stock without any, also counts as newer. The last bar
    // is taken as the latest, so bars must be in ascending date order.
    const bool newer = data.bars.empty() || !stored_last || data.bars.back().date >= *stored_last;
    StockEntry next = stored;
    // An empty name does not erase the stored one. The spelling moves together with the name, so
    // the two stay a pair.
    if (newer && !data.stock.name.empty()) {
        next.name = data.stock.name;
        next.cnspell = data.stock.cnspell;
    }
    // Theme, board and source are taken even from an older batch, but an empty theme keeps the
    // stored one.
    if (!data.stock.theme.empty()) next.theme = data.stock.theme;
    next.board = data.stock.board;
    next.source = data.stock.source;
    db.use(kUpdateStock)
        .bind(1, next.name)
        .bind(2, next.cnspell)
        .bind(3, next.board)
        .bind(4, next.theme)
        .bind(5, next.source)
        .bind(6, id)
        .run();
    // Changes to board, theme or source are not reported, so they do not raise the universe
    // counter.
    return next.name != stored.name || next.cnspell != stored.cnspell;
}

void merge_names(Connection& db, std::int64_t id, const std::vector<NamePeriod>& incoming,
                 int first_date, int last_date) {
    std::vector<NamePeriod> stored;
    {
        auto rows = db.use(kNamePeriodsOfStock);
        rows.bind(1, id);
        while (rows.step()) {
            stored.push_back({int(rows.int64(0)), int(rows.int64(1)), rows.text(2)});
        }
    }
    // The periods are combined in memory and then the stock's whole set is deleted and written
    // again, so the stored periods had to be read first.
    const auto merged = merge_name_periods(stored, incoming, first_date, last_date);
    db.use(kDeleteNamePeriodsOfStock).bind(1, id).run();
    for (const auto& period : merged) {
        db.use(kInsertNamePeriod)
            .bind(1, id)
            .bind(2, period.first_date)
            .bind(3, period.last_date)
            .bind(4, period.name)
            .run();
    }
}

// True when the stock is new or its listed name or spelling changed.
bool merge_one(Connection& db, const StockData& data) {
    const StockEntry& entry = data.stock;
    std::optional<std::int64_t> id;
    {
        auto row = db.use(kFindStockId);
        row.bind(1, entry.ts_code);
        if (row.step()) id = row.int64(0);
    }
    bool changed = false;
    if (!id) {
        db.use(kInsertStock)
            .bind(1, entry.ts_code)
            .bind(2, entry.name)
            .bind(3, entry.cnspell)
            .bind(4, entry.board)
            .bind(5, entry.theme)
            .bind(6, entry.source)
            .run();
        // Must follow the insert directly, since later inserts on this connection would replace
        // the value.
        id = sqlite3_last_insert_rowid(db.handle());
        changed = true;
    } else {
        changed = update_entry(db, *id, data);
    }
    // Names are merged only when there are bars to give them a date range. The check also protects
    // front and back, which are undefined on an empty vector.
    if (!data.bars.empty() && !data.names.empty()) {
        merge_names(db, *id, data.names, data.bars.front().date, data.bars.back().date);
    }
    for (const auto& bar : data.bars) {
        db.use(kUpsertBar)
            .bind(1, *id)
            .bind(2, bar.date)
            .bind(3, bar.open)
            .bind(4, bar.high)
            .bind(5, bar.low)
            .bind(6, bar.close)
            .bind(7, bar.volume)
            .run();
    }
    return changed;
}

}  // namespace

void merge_batch(Connection& db, const std::vector<StockData>& batch) {
    bool universe_changed = false;
    int latest = 0;
    const std::string stored_latest = read_meta(db, "latest_bar_date");
    if (!stored_latest.empty()) latest = std::stoi(stored_latest);
    for (const auto& data : batch) {
        // The |= form calls merge_one for every stock. A short-circuiting || with the flag on the
        // left would skip the rest after the first change.
        universe_changed |= merge_one(db, data);
        if (!data.bars.empty()) latest = std::max(latest, data.bars.back().date);
    }
    // The universe counter moves only when a stock is new or its name or spelling changed; the
    // market counter moves for every batch, even an empty one.
    if (universe_changed) bump_meta(db, "universe_changes");
    bump_meta(db, "market_changes");
    // Zero means that neither the store nor the batch has a date, and then the entry is left as it
    // is. An older batch cannot move the date back, because latest starts from the stored value.
    if (latest > 0) write_meta(db, "latest_bar_date", std::to_string(latest));
}

void remove_demo_stocks(Connection& db) {
    db.use(kDeleteDemoBars).run();
    db.use(kDeleteDemoStocks).run();
    // The count belongs to the last statement, the removal of stocks, so this check must come
    // before anything else runs. Without demo stocks the counter stays put.
    if (db.changes() > 0) bump_meta(db, "universe_changes");
    // Only demo stocks are ever stored beside the demo market, so nothing later remains.
    write_meta(db, "latest_bar_date", "");
}

}  // namespace store::sqlite
