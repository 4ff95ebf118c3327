// How a running service learns that another process (the import command) changed the market:
// at once through the change signal, and through SQLite for a writer that never bumped it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "service_process.h"
#include "store/sqlite/change_signal.h"
#include "store/sqlite/market_versions.h"
#include "store/store.h"

namespace service_test {
namespace {

store::StockData one_stock(const std::string& code, int date) {
    store::StockData data;
    data.stock = {code, code, "", "", "", "import"};
    data.bars.push_back({date, 1000, 1100, 900, 1050, 10});
    return data;
}

// The import command's commit, as another process makes it: its own store on the same file.
void import_elsewhere(const std::filesystem::path& database, const std::string& code, int date) {
    store::open_sqlite_store(database).market->merge_stocks({one_stock(code, date)});
}

// A commit that never bumps the signal, as from a writer killed between the two.
void bump_without_signal(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE meta SET value = CAST(value AS INTEGER) + 1 "
                           "WHERE key = 'market_changes'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

class MarketVersionsTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path database = dir.path() / "service.db";
    store::Store service = store::open_sqlite_store(database);
};

TEST_F(MarketVersionsTest, AnotherProcessesImportMovesTheVersionsAtOnce) {
    auto& market = *service.market;
    const auto universe = market.universe_version();
    const auto bars = market.market_version();
    EXPECT_EQ(market.market_version(), bars) << "nothing changed";

    import_elsewhere(database, "000001.SZ", 20240102);
    const auto universe_after = market.universe_version();
    const auto bars_after = market.market_version();
    EXPECT_NE(universe_after, universe);
    EXPECT_NE(bars_after, bars);

    import_elsewhere(database, "000001.SZ", 20240103);  // new bars of a known stock
    EXPECT_EQ(market.universe_version(), universe_after);
    EXPECT_NE(market.market_version(), bars_after);
}

TEST_F(MarketVersionsTest, ACommitWithoutItsSignalIsSeenAtTheNextRecheck) {
    store::sqlite::MarketVersions soon(database, std::chrono::milliseconds(50));
    store::sqlite::MarketVersions never(database, std::chrono::hours(1));
    const auto before = soon.market();
    EXPECT_EQ(never.market(), before);

    bump_without_signal(database);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_NE(soon.market(), before);
    EXPECT_EQ(never.market(), before) << "only the signal or a recheck makes it look";

    store::sqlite::ChangeSignal(database).bump();
    EXPECT_EQ(never.market(), soon.market());
}

TEST(ChangeSignal, IsOneCounterForEveryoneWhoOpensTheFile) {
    TempDir dir;
    const auto database = dir.path() / "service.db";
    store::sqlite::ChangeSignal first(database), second(database);
    ASSERT_TRUE(first.value().has_value());
    const auto start = *first.value();
    second.bump();
    second.bump();
    EXPECT_EQ(first.value(), start + 2);
    EXPECT_EQ(store::sqlite::ChangeSignal(database).value(), start + 2);
    EXPECT_EQ(std::filesystem::status(store::sqlite::change_signal_path(database)).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ChangeSignal, WithoutAFileTheReaderIsToldToAskSQLite) {
    EXPECT_FALSE(store::sqlite::ChangeSignal("/nonexistent-folder/service.db").value());
    EXPECT_FALSE(store::sqlite::ChangeSignal(":memory:").value());
}

}  // namespace
}  // namespace service_test
