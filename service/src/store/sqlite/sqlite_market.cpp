#include <algorithm>
#include <string>

#include "store/name_periods.h"
#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

constexpr const char* kAnyStock = "SELECT 1 FROM stocks LIMIT 1";
constexpr const char* kFindStockId = "SELECT id FROM stocks WHERE ts_code = ?";
constexpr const char* kFindStock =
    "SELECT ts_code, name, cnspell, board, concept, source FROM stocks WHERE ts_code = ?";
constexpr const char* kBarsInWindow =
    "SELECT trade_date, open, high, low, close, volume FROM bars "
    "WHERE stock_id = (SELECT id FROM stocks WHERE ts_code = ?) AND trade_date BETWEEN ? AND ? "
    "ORDER BY trade_date";
constexpr const char* kSearchStocks =
    "SELECT ts_code, name, cnspell FROM stocks "
    "WHERE ts_code LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' OR cnspell LIKE ?1 ESCAPE '\\' "
    "ORDER BY ts_code LIMIT ?2";
constexpr const char* kRandomStocksWithBars =
    "SELECT ts_code, name, cnspell FROM stocks s "
    "WHERE EXISTS (SELECT 1 FROM bars b WHERE b.stock_id = s.id) ORDER BY random() LIMIT ?";
constexpr const char* kAllStocks = "SELECT ts_code, name, cnspell FROM stocks ORDER BY ts_code";
constexpr const char* kStocksOfSource =
    "SELECT ts_code, name, cnspell, board, concept, source FROM stocks WHERE source = ? "
    "ORDER BY ts_code";
constexpr const char* kReadMeta = "SELECT value FROM meta WHERE key = ?";
constexpr const char* kWriteMeta =
    "INSERT INTO meta (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kLastBarOfStock =
    "SELECT MAX(trade_date) FROM bars WHERE stock_id = (SELECT id FROM stocks WHERE ts_code = ?)";
constexpr const char* kWeeklyCloses =
    "SELECT s.ts_code, s.name, s.cnspell, s.concept, "
    " (SELECT close FROM bars b WHERE b.stock_id = s.id AND b.trade_date > ?1 "
    "  AND b.trade_date <= ?2 ORDER BY b.trade_date DESC LIMIT 1), "
    " (SELECT close FROM bars b WHERE b.stock_id = s.id AND b.trade_date <= ?1 "
    "  ORDER BY b.trade_date DESC LIMIT 1) "
    "FROM stocks s";
constexpr const char* kInsertStock =
    "INSERT INTO stocks (ts_code, name, cnspell, board, concept, source) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kUpdateStock =
    "UPDATE stocks SET name = ?, cnspell = ?, board = ?, concept = ?, source = ? WHERE id = ?";
constexpr const char* kNamePeriodsOfStock =
    "SELECT first_date, last_date, name FROM stock_names WHERE stock_id = ? ORDER BY first_date";
constexpr const char* kDeleteNamePeriodsOfStock = "DELETE FROM stock_names WHERE stock_id = ?";
constexpr const char* kInsertNamePeriod =
    "INSERT INTO stock_names (stock_id, first_date, last_date, name) VALUES (?, ?, ?, ?)";
constexpr const char* kUpsertBar =
    "INSERT INTO bars (stock_id, trade_date, open, high, low, close, volume) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(stock_id, trade_date) DO UPDATE SET "
    "open = excluded.open, high = excluded.high, low = excluded.low, close = excluded.close, "
    "volume = excluded.volume";
constexpr const char* kDeleteDemoBars =
    "DELETE FROM bars WHERE stock_id IN (SELECT id FROM stocks WHERE source = 'demo')";
constexpr const char* kDeleteDemoStocks = "DELETE FROM stocks WHERE source = 'demo'";

// LIKE treats % and _ as wildcards; a user's text is matched literally.
std::string like_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

std::vector<StockSummary> read_summaries(StatementUse& rows) {
    std::vector<StockSummary> list;
    while (rows.step()) list.push_back({rows.text(0), rows.text(1), rows.text(2)});
    return list;
}

StockEntry read_entry(const StatementUse& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

std::string read_meta(Connection& db, std::string_view key) {
    auto row = db.use(kReadMeta);
    row.bind(1, key);
    return row.step() ? row.text(0) : std::string();
}

void write_meta(Connection& db, std::string_view key, std::string_view value) {
    db.use(kWriteMeta).bind(1, key).bind(2, value).run();
}

void bump_meta(Connection& db, std::string_view key) {
    const std::string value = read_meta(db, key);
    write_meta(db, key, std::to_string((value.empty() ? 0 : std::stoll(value)) + 1));
}

class SqliteMarketStore final : public MarketStore {
  public:
    explicit SqliteMarketStore(PoolPtr pool) : pool_(std::move(pool)) {}

    bool has_stocks() override {
        auto db = pool_->acquire();
        return db->use(kAnyStock).step();
    }

    std::vector<DailyBar> bars(std::string_view ts_code, int first_date, int last_date) override {
        auto db = pool_->acquire();
        auto rows = db->use(kBarsInWindow);
        rows.bind(1, ts_code).bind(2, first_date).bind(3, last_date);
        std::vector<DailyBar> list;
        while (rows.step()) {
            list.push_back({int(rows.int64(0)), rows.int64(1), rows.int64(2), rows.int64(3),
                            rows.int64(4), rows.real(5)});
        }
        return list;
    }

    std::vector<StockSummary> search(std::string_view text, int limit) override {
        auto db = pool_->acquire();
        auto rows = db->use(kSearchStocks);
        rows.bind(1, like_pattern(text)).bind(2, limit);
        return read_summaries(rows);
    }

    std::vector<StockSummary> random_stocks(int count) override {
        auto db = pool_->acquire();
        auto rows = db->use(kRandomStocksWithBars);
        rows.bind(1, count);
        return read_summaries(rows);
    }

    std::vector<StockSummary> all_stocks() override {
        auto db = pool_->acquire();
        auto rows = db->use(kAllStocks);
        return read_summaries(rows);
    }

    std::vector<StockEntry> stocks_of_source(std::string_view source) override {
        auto db = pool_->acquire();
        auto rows = db->use(kStocksOfSource);
        rows.bind(1, source);
        std::vector<StockEntry> list;
        while (rows.step()) list.push_back(read_entry(rows));
        return list;
    }

    std::optional<StockEntry> find_stock(std::string_view ts_code) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindStock);
        row.bind(1, ts_code);
        if (!row.step()) return std::nullopt;
        return read_entry(row);
    }

    std::string universe_version() override { return version("universe_changes"); }
    std::string market_version() override { return version("market_changes"); }

    std::optional<int> latest_bar_date() override {
        auto db = pool_->acquire();
        const std::string value = read_meta(*db, "latest_bar_date");
        if (value.empty()) return std::nullopt;
        return std::stoi(value);
    }

    std::optional<int> last_bar_date(std::string_view ts_code) override {
        auto db = pool_->acquire();
        auto row = db->use(kLastBarOfStock);
        row.bind(1, ts_code);
        if (!row.step() || row.is_null(0)) return std::nullopt;
        return int(row.int64(0));
    }

    std::vector<WeeklyClose> weekly_closes(int previous_week_end, int week_end) override {
        auto db = pool_->acquire();
        auto rows = db->use(kWeeklyCloses);
        rows.bind(1, previous_week_end).bind(2, week_end);
        std::vector<WeeklyClose> list;
        while (rows.step()) {
            if (rows.is_null(4) || rows.is_null(5)) continue;
            list.push_back({{rows.text(0), rows.text(1), rows.text(2)},
                            rows.text(3),
                            rows.int64(4),
                            rows.int64(5)});
        }
        return list;
    }

    std::optional<std::string> market_note(std::string_view key) override {
        auto db = pool_->acquire();
        auto row = db->use(kReadMeta);
        row.bind(1, "note:" + std::string(key));
        if (!row.step()) return std::nullopt;
        return row.text(0);
    }

    void set_market_note(std::string_view key, std::string_view value) override {
        auto db = pool_->acquire();
        write_meta(*db, "note:" + std::string(key), value);
    }

    void merge_stocks(const std::vector<StockData>& batch) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        merge(*db, batch);
        transaction.commit();
    }

    void replace_demo_with(const std::vector<StockData>& batch) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        db->use(kDeleteDemoBars).run();
        db->use(kDeleteDemoStocks).run();
        if (db->changes() > 0) bump_meta(*db, "universe_changes");
        // Only demo stocks are ever stored beside the demo market, so nothing later remains.
        write_meta(*db, "latest_bar_date", "");
        merge(*db, batch);
        transaction.commit();
    }

  private:
    std::string version(std::string_view key) {
        auto db = pool_->acquire();
        return read_meta(*db, "install_id") + "-" + read_meta(*db, key);
    }

    static void merge(Connection& db, const std::vector<StockData>& batch) {
        bool universe_changed = false;
        int latest = 0;
        const std::string stored_latest = read_meta(db, "latest_bar_date");
        if (!stored_latest.empty()) latest = std::stoi(stored_latest);
        for (const auto& data : batch) {
            universe_changed |= merge_one(db, data);
            if (!data.bars.empty()) latest = std::max(latest, data.bars.back().date);
        }
        if (universe_changed) bump_meta(db, "universe_changes");
        bump_meta(db, "market_changes");
        if (latest > 0) write_meta(db, "latest_bar_date", std::to_string(latest));
    }

    // True when the stock is new or its listed name or spelling changed.
    static bool merge_one(Connection& db, const StockData& data) {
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
            id = sqlite3_last_insert_rowid(db.handle());
            changed = true;
        } else {
            changed = update_entry(db, *id, data);
        }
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

    // An older batch must not rename a stock: the name follows the newest bars.
    static bool update_entry(Connection& db, std::int64_t id, const StockData& data) {
        auto stored_row = db.use(kFindStock);
        stored_row.bind(1, data.stock.ts_code);
        stored_row.step();
        StockEntry stored = read_entry(stored_row);
        std::optional<int> stored_last;
        {
            auto last = db.use(kLastBarOfStock);
            last.bind(1, data.stock.ts_code);
            if (last.step() && !last.is_null(0)) stored_last = int(last.int64(0));
        }
        const bool newer =
            data.bars.empty() || !stored_last || data.bars.back().date >= *stored_last;
        StockEntry next = stored;
        if (newer && !data.stock.name.empty()) {
            next.name = data.stock.name;
            next.cnspell = data.stock.cnspell;
        }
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
        return next.name != stored.name || next.cnspell != stored.cnspell;
    }

    static void merge_names(Connection& db, std::int64_t id,
                            const std::vector<NamePeriod>& incoming, int first_date,
                            int last_date) {
        std::vector<NamePeriod> stored;
        {
            auto rows = db.use(kNamePeriodsOfStock);
            rows.bind(1, id);
            while (rows.step()) {
                stored.push_back({int(rows.int64(0)), int(rows.int64(1)), rows.text(2)});
            }
        }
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

    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<MarketStore> make_market_store(PoolPtr pool) {
    return std::make_unique<SqliteMarketStore>(std::move(pool));
}

}  // namespace store::sqlite
