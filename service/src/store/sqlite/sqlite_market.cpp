/*
 * Serves stocks, daily bars, weekly closes and market notes from SQLite, and takes in batches of
 * stock data. Reads are single queries whose rows are copied into lists. The two batch writes run
 * shared merge helpers inside one transaction and, after the commit, tell the version tracker that
 * the data changed. The version strings come from that tracker.
 */
#include <algorithm>
#include <string>

#include "store/sqlite/market_versions.h"
#include "store/sqlite/sqlite_backends.h"
#include "store/sqlite/sqlite_market_shared.h"

namespace store::sqlite {

namespace {

constexpr const char* kAnyStock = "SELECT 1 FROM stocks LIMIT 1";
// Both dates are included. An unknown ts_code makes the subquery NULL, which matches no bar, so
// the result is empty and not an error.
constexpr const char* kBarsInWindow =
    "SELECT trade_date, open, high, low, close, volume FROM bars "
    "WHERE stock_id = (SELECT id FROM stocks WHERE ts_code = ?) AND trade_date BETWEEN ? AND ? "
    "ORDER BY trade_date";
// Stocks without bars are left out, so the result may hold fewer stocks than asked for.
constexpr const char* kRandomStocksWithBars =
    "SELECT ts_code, name, cnspell FROM stocks s "
    "WHERE EXISTS (SELECT 1 FROM bars b WHERE b.stock_id = s.id) ORDER BY random() LIMIT ?";
constexpr const char* kAllStocks = "SELECT ts_code, name, cnspell FROM stocks ORDER BY ts_code";
constexpr const char* kStocksOfSource =
    "SELECT ts_code, name, cnspell, board, concept, source FROM stocks WHERE source = ? "
    "ORDER BY ts_code";
// ?1 is the end of the previous week and ?2 the end of this one. The first subquery takes the last
// close after ?1 and up to ?2, the second the last close at or before ?1. With bounds 105 and 112,
// bars at 104 and 111 supply the earlier and the later close. A missing close comes back as NULL.
constexpr const char* kWeeklyCloses =
    "SELECT s.ts_code, s.name, s.cnspell, s.concept, "
    " (SELECT close FROM bars b WHERE b.stock_id = s.id AND b.trade_date > ?1 "
    "  AND b.trade_date <= ?2 ORDER BY b.trade_date DESC LIMIT 1), "
    " (SELECT close FROM bars b WHERE b.stock_id = s.id AND b.trade_date <= ?1 "
    "  ORDER BY b.trade_date DESC LIMIT 1) "
    "FROM stocks s";

// Takes the statement by reference because stepping moves it on; the caller must have bound its
// parameters already.
std::vector<StockSummary> read_summaries(StatementUse& rows) {
    std::vector<StockSummary> list;
    while (rows.step()) list.push_back({rows.text(0), rows.text(1), rows.text(2)});
    return list;
}

class SqliteMarketStore final : public MarketStore {
  public:
    explicit SqliteMarketStore(PoolPtr pool) : pool_(std::move(pool)), versions_(pool_->path()) {}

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
                            rows.int64(4), rows.int64(5)});
        }
        return list;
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

    std::string universe_version() override { return versions_.universe(); }
    std::string market_version() override { return versions_.market(); }

    // Empty text means that no date is known, which is what remove_demo_stocks stores. It must be
    // caught here because std::stoi throws on it.
    std::optional<int> latest_bar_date() override {
        auto db = pool_->acquire();
        const std::string value = read_meta(*db, "latest_bar_date");
        if (value.empty()) return std::nullopt;
        return std::stoi(value);
    }

    // A row holding NULL also means that the stock has no bars, so both cases give nullopt.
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
            // A stock without a close on both sides cannot be compared, for instance one that was
            // first traded this week, so it is left out.
            if (rows.is_null(4) || rows.is_null(5)) continue;
            list.push_back({{rows.text(0), rows.text(1), rows.text(2)},
                            rows.text(3),
                            rows.int64(4),
                            rows.int64(5)});
        }
        return list;
    }

    // The prefix keeps notes apart from other entries read through the same statement, such as
    // latest_bar_date. A note stored as empty text is returned as such, while a missing one gives
    // nullopt.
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

    // The tracker is told only after the commit, when other connections can see the new data. If
    // the merge throws, neither the commit nor the notice happens.
    void merge_stocks(const std::vector<StockData>& batch) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        merge_batch(*db, batch);
        transaction.commit();
        versions_.changed();
    }

    // Removal and merge share one transaction, so readers do not see a market with the demo stocks
    // gone and the new ones still absent. Removal must come first: it clears latest_bar_date,
    // which merge_batch would otherwise take as its starting maximum.
    void replace_demo_with(const std::vector<StockData>& batch) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        remove_demo_stocks(*db);
        merge_batch(*db, batch);
        transaction.commit();
        versions_.changed();
    }

  private:
    // Must stay declared before versions_: members are initialised in declaration order, and
    // versions_ takes its path from this pool.
    PoolPtr pool_;
    MarketVersions versions_;
};

}  // namespace

std::unique_ptr<MarketStore> make_market_store(PoolPtr pool) {
    return std::make_unique<SqliteMarketStore>(std::move(pool));
}

}  // namespace store::sqlite
