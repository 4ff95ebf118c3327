// Bars as the answer carries them: whole fen and whole lots from every source, written exactly.
#include <gtest/gtest.h>

#include "handlers/bar_rows.h"
#include "importer/layouts.h"
#include "service_process.h"
#include "store/sqlite/database.h"
#include "store/store.h"

namespace service_test {
namespace {

// Reports under this header count volume in shares, so an expected lot count is the text divided
// by 100 and rounded.
const std::vector<std::string> kDailyReportHeader = {"股票代码", "股票名称", "交易日期", "开盘价",
                                                     "最高价",   "最低价",   "收盘价",   "成交量"};
// Volumes under this header are in lots already, and the code and date come in another form:
// 000001.SZ and 20240102 instead of sz000001 and 2024-01-02.
const std::vector<std::string> kTushareHeader = {"ts_code", "trade_date", "open", "high",
                                                 "low",     "close",      "vol"};

// Takes the importer's own path: the header alone picks the layout, and the layout then tells
// parse_row how to read the fields, which must stand in header order.
importer::ParsedRow read_row(const std::vector<std::string>& header,
                             const std::vector<std::string>& fields) {
    const auto layout = importer::detect_layout(header);
    EXPECT_TRUE(layout.has_value());
    const auto row = importer::parse_row(*layout, fields, 20250101);
    if (!row) {
        // The ASSERT macros need a function returning void, so a refused row is recorded as a
        // failure and an empty row goes back to the caller.
        ADD_FAILURE() << row.error();
        return {};
    }
    return *row;
}

TEST(BarText, VolumesAreWholeLotsWhateverTheSourceCounts) {
    struct Case {
        std::string volume;
        bool in_shares;
        std::int64_t lots;
    };
    // Halves round up in both units: 1000050 shares are 10000.5 lots and give 10001, and 150000.5
    // lots give 150001. 33 shares are 0.33 of a lot and give 0, which is still an accepted row.
    const std::vector<Case> cases = {
        {"15693255", true, 156933},      // × 0.01 gave 156932.55000000002
        {"414108831.0", true, 4141088},  // 4141088.31
        {"1000050", true, 10001},        // half a lot rounds up
        {"12345670", true, 123457},      // 123456.70000000001
        {"33", true, 0},
        {"150000.5", false, 150001},
        {"120000", false, 120000},
        {"0", false, 0},
    };
    for (const auto& c : cases) {
        // Both rows describe the same bar, so only the layout and the volume text can change the
        // result.
        const auto row =
            c.in_shares
                ? read_row(kDailyReportHeader, {"sz000001", "平安银行", "2024-01-02", "10.00",
                                                "10.20", "9.90", "10.10", c.volume})
                : read_row(kTushareHeader,
                           {"000001.SZ", "20240102", "10.00", "10.20", "9.90", "10.10", c.volume});
        EXPECT_EQ(row.volume, c.lots) << c.volume;
    }
}

TEST(BarText, PricesAreWholeFenRoundedFromTheirDecimalDigits) {
    // Prices are held in thousandths but rounded to whole fen, so an accepted value ends in 0:
    // 10.455 is 1045.5 fen, rounds to 1046 and is kept as 10460. The limits apply to the rounded
    // price too: 0.005 becomes one fen and passes, while 0.004 becomes zero and is refused.
    // 1000000.00 is the highest price taken.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"10.45", 10450},
        {"10.455", 10460},
        {"1.005", 1010},  // 1.005 × 100 is 100.4999…
        {"2.675", 2680},
        {"10.454", 10450},
        {"10.4549", 10450},
        {"66.4", 66400},
        {"7", 7000},
        {"7.", 7000},
        {".5", 500},
        {"0.005", 10},
        {"0.004", std::nullopt},
        {"0", std::nullopt},
        {"-1.5", std::nullopt},
        {"1e1", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"10.4a", std::nullopt},
        {"1000000.00", 1'000'000'000},
        {"1000000.01", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, thousandths] : cases) {
        EXPECT_EQ(importer::parse_price(text), thousandths) << text;
    }
}

TEST(BarText, RowsAreWrittenWithTwoDecimalsAndWholeLots) {
    // After the date come open, high, low, close and volume. In the last row 10455 is written
    // 10.46 and 10454 is written 10.45, so the writer rounds by itself and does not rely on stored
    // prices being whole fen.
    const std::vector<store::DailyBar> bars = {
        {20240102, 10450, 10600, 10300, 10400, 156933},
        {20240103, 9390, 100000, 10, 1234560, 0},
        {20240104, 10455, 10454, 10005, 10004, 4141088},  // fractions of a fen from older data
    };
    EXPECT_EQ(handlers::bar_rows_json("000001.SZ", bars),
              R"([["000001.SZ","20240102",10.45,10.60,10.30,10.40,156933],)"
              R"(["000001.SZ","20240103",9.39,100.00,0.01,1234.56,0],)"
              R"(["000001.SZ","20240104",10.46,10.45,10.01,10.00,4141088]])");
    EXPECT_EQ(handlers::bar_rows_json("000001.SZ", {}), "[]");
}

TEST(BarText, ADatabaseFromEarlierImportsIsRoundedWhenOpened) {
    TempDir dir;
    const auto path = dir.path() / "service.db";
    std::string version;
    {
        // The store lives in its own block so that it is gone before the file is changed through a
        // plain connection.
        auto store = store::open_sqlite_store(path);
        store.market->merge_stocks({{{"000001.SZ", "平安银行", "payh", "SZ_main", "", "import"},
                                     {},
                                     {{20240102, 10450, 10600, 10300, 10400, 120000}}}});
        version = store.market->market_version();
    }
    {
        // What an earlier import left: fractions of a fen and of a lot, schema one step back.
        store::sqlite::Connection db(path);
        // Reopening should turn 10455 into 10460, 10604 into 10600, 10295 into 10300 and 156932.55
        // into 156933. The close is left at 10400 to show that a whole price stays as it is.
        db.exec("UPDATE bars SET open = 10455, high = 10604, low = 10295, volume = 156932.55");
        db.exec("PRAGMA user_version = 1");
    }
    auto store = store::open_sqlite_store(path);
    const auto bars = store.market->bars("000001.SZ", 0, 99999999);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(std::tuple(bars[0].open, bars[0].high, bars[0].low, bars[0].close, bars[0].volume),
              std::tuple(10460, 10600, 10300, 10400, 156933));
    // The rounded bars differ from those first imported, so the version has to differ as well;
    // answers are cached by version.
    EXPECT_NE(store.market->market_version(), version) << "answers made before are not kept";
}

}  // namespace
}  // namespace service_test
