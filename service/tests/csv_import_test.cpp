// The import command on CSV files of each layout, good and bad, and on the real data files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/dates.h"
#include "core/text.h"
#include "http_client.h"
#include "importer/csv.h"
#include "market/calendar.h"
#include "import_fixture.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs the import command on small CSV files, or on the shared real ones, and then asks a service
// process started on the same database what it now answers. The fixture's file() gives the path of
// a CSV file to import, and import() returns the command's exit code and, on request, its output.
// The database is the state the two programs share, so what a test sees over HTTP has gone through
// parsing, storage and the answer's formatting. Where a test starts a service twice, a block or a
// stop() ends the first one, so that the second has to read the stored data afresh.
class CsvImport : public ImportFixture {};

// Imports three layouts in one command and checks that column order, code spelling and volume unit
// no longer show in the answers.
TEST_F(CsvImport, EachLayoutIsReadIntoBarsAsTheClientGetsThem) {
    // The newer day stands first here, while the answer below is expected oldest first, so file
    // order must not leak through.
    const auto tushare =
        file("daily.csv",
             "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
             "000002.SZ,20240103,10.50,10.80,10.40,10.70,10.45,0.25,2.39,150000.5,160000\n"
             "000002.SZ,20240102,10.40,10.60,10.30,10.45,10.40,0.05,0.48,120000,125000\n"
             "600000.SH,20240102,7.10,7.20,7.00,7.15,7.10,0.05,0.7,80000,57000\n");
    // This layout has close before high and low, and no code column: the stock comes from the file
    // name, 600036 becoming 600036.SH.
    const auto akshare =
        file("600036.csv",
             "日期,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅,涨跌额,换手率\n"
             "2024-01-02,32.10,32.50,32.80,31.90,456789,1480000000,2.8,1.2,0.4,0.2\n");
    // A line of text precedes the header here, so the header has to be looked for below the first
    // line. The code column puts the exchange first, sz000004 for 000004.SZ.
    const auto report =
        file("sz000004.csv",
             "数据由邢不行整理\n"
             "股票代码,股票名称,交易日期,开盘价,最高价,最低价,收盘价,前收盘价,成交量,成交额,"
             "流通市值,总市值\n"
             "sz000004,ST国华,2024-01-02,10.00,10.20,9.90,10.10,10.00,1234500,1,1,1\n"
             "sz000004,XD*ST国华,2024-01-03,9.60,9.90,9.55,9.80,9.62,1000050,1,1,1\n");
    std::string output;
    ASSERT_EQ(import({tushare, akshare, report}, &output), 0) << output;

    ServiceProcess service(database);
    const auto rows =
        http_get(service.port(), "/stock.php?code=000002.SZ&start_date=20240101&end_date=20240131")
            .json();
    // Parsed JSON is compared, so 10.40 and 10.4 count as equal. The volume 150000.5 has been
    // rounded to a whole number, with the half going up to 150001.
    EXPECT_EQ(rows, json::parse(R"([["000002.SZ","20240102",10.40,10.60,10.30,10.45,120000],
                                    ["000002.SZ","20240103",10.50,10.80,10.40,10.70,150001]])"));
    EXPECT_EQ(
        http_get(service.port(), "/stock.php?code=600036.SH&start_date=20240102&end_date=20240102")
            .json(),
        json::parse(R"([["600036.SH","20240102",32.10,32.80,31.90,32.50,456789]])"));
    // The daily report counts shares; the service answers whole lots of 100 as the other layouts
    // do, written exactly.
    EXPECT_EQ(
        http_get(service.port(), "/stock.php?code=000004.SZ&start_date=20240101&end_date=20240131")
            .body,
        R"([["000004.SZ","20240102",10.00,10.20,9.90,10.10,12345],)"
        R"(["000004.SZ","20240103",9.60,9.90,9.55,9.80,10001]])");
    const auto list = http_get(service.port(), "/stock_list.php").json()["stocks"];
    // The two stocks of the first file and one from each of the others make four.
    ASSERT_EQ(list.size(), 4u);
    const auto st = std::find_if(list.begin(), list.end(),
                                 [](const json& s) { return s["ts_code"] == "000004.SZ"; });
    EXPECT_EQ((*st)["name"], "*ST国华")
        << "the ex-dividend mark of the last day is dropped, ST stays";
    // The spelling follows the cleaned name: the asterisk stays, ST becomes small letters, and 国华
    // gives its pinyin initials gh.
    EXPECT_EQ((*st)["cnspell"], "*stgh");
}

TEST_F(CsvImport, BadRowsAreReportedWithFileAndLineAndSkipped) {
    const auto bad =
        file("mixed.csv",
             "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
             "000001.SZ,20240102,9.39,9.42,9.21,9.21,9.39,0,0,1158366,1\n"
             "000001.SZ,2024013,9.19,9.22,9.02,9.20,9.21,0,0,1,1\n"
             "000001.SZ,20240104,abc,9.22,9.02,9.20,9.21,0,0,1,1\n"
             "000001.SZ,20240105,9.50,9.22,9.02,9.20,9.21,0,0,1,1\n"
             "000001.SZ,20240102,9.39,9.42,9.21,9.21,9.39,0,0,1,1\n"
             "000001.SZ,20240108,9.19,9.22,9.02,9.20,9.21,0,0,-5,1\n"
             "688001.SH,20240102,9.19,9.22,9.02,9.20,9.21,0,0,1,1\n"
             "\n"
             "000001.SZ,20240109,9.19,9.22,9.02,9.20,9.21,0,0,1000,1\n"
             "000001.SZ,20240110\n"
             "000001.SZ,20350110,9.19,9.22,9.02,9.20,9.21,0,0,1000,1\n");
    std::string output;
    // Skipped rows do not make the command fail; a file refused whole does, as a later test shows.
    EXPECT_EQ(import({bad}, &output), 0) << output;
    // The colon after the number keeps one line number from matching the start of a longer one,
    // such as 1 in 11.
    for (int line : {3, 4, 5, 6, 7, 8, 11, 12}) {
        EXPECT_NE(output.find(bad.string() + ":" + std::to_string(line) + ":"), std::string::npos)
            << line << "\n"
            << output;
    }
    EXPECT_EQ(output.find(bad.string() + ":2:"), std::string::npos);
    EXPECT_EQ(output.find(bad.string() + ":10:"), std::string::npos);
    ServiceProcess service(database);
    const auto rows =
        http_get(service.port(), "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240131")
            .json();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "20240102");
    EXPECT_EQ(rows[0][6], 1158366) << "the first of two rows for one day is kept";
    EXPECT_EQ(rows[1][1], "20240109");
}

// Importing the same file twice must leave both the list version and the bars as they were, and a
// file with a later day must add to them.
TEST_F(CsvImport, ImportingAgainChangesNothingAndLaterDataAddsOn) {
    const std::string head =
        "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
    const auto first =
        file("a.csv", head + "000001.SZ,20240102,9.39,9.42,9.21,9.21,9.39,0,0,100,1\n");
    ASSERT_EQ(import({first}), 0);
    // Kept outside the block, because they are compared with the answers of the next service.
    std::string version, rows;
    {
        // The block ends this service before the second import, so the next one starts on whatever
        // that import left in the database.
        ServiceProcess service(database);
        version = http_get(service.port(), "/stock_list.php").json()["version"];
        rows = http_get(service.port(),
                        "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240131")
                   .body;
    }
    ASSERT_EQ(import({first}), 0);
    const auto later =
        file("b.csv", head + "000001.SZ,20240103,9.20,9.30,9.10,9.25,9.21,0,0,200,1\n");
    {
        ServiceProcess service(database);
        // The version is what a client sends back to learn whether its list is still current, so a
        // repeated import must not change it.
        EXPECT_EQ(http_get(service.port(), "/stock_list.php").json()["version"], version);
        EXPECT_EQ(http_get(service.port(),
                           "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240131")
                      .body,
                  rows);
    }
    ASSERT_EQ(import({later}), 0);
    // One row from each file: the second import must not have replaced the stock's whole history.
    ServiceProcess service(database);
    EXPECT_EQ(
        http_get(service.port(), "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240131")
            .json()
            .size(),
        2u);
}

// The service keeps running across the second import, so answers it has already cached must give
// way to the new data.
TEST_F(CsvImport, AnImportIntoARunningServicesDatabaseChangesItsAnswers) {
    const std::string head =
        "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
    ASSERT_EQ(
        import({file("a.csv", head + "000001.SZ,20240102,9.39,9.42,9.21,9.21,9.39,0,0,100,1\n"
                                     "000001.SZ,20240103,9.20,9.30,9.10,9.25,9.21,0,0,200,1\n")}),
        0);
    ServiceProcess service(database);
    const std::string window = "/stock.php?code=000001.SZ&start_date=20240101&end_date=20240131";
    // Returns the raw text, since the test compares bytes and not just parsed values.
    const auto answer = [&](const std::string& target) {
        return http_get(service.port(), target).body;
    };
    const std::string before = answer(window);
    EXPECT_EQ(answer(window), before) << "answered again, now from the cache";
    // An empty answer is asked for on purpose: it too must be out of date once 000002.SZ arrives.
    EXPECT_EQ(answer("/search.php?query=000002"), "[]");

    // Corrected bars for a day already answered, a new day, and a new stock.
    ASSERT_EQ(
        import({file("b.csv", head + "000001.SZ,20240103,9.20,9.35,9.10,9.30,9.21,0,0,250,1\n"
                                     "000001.SZ,20240104,9.30,9.40,9.20,9.35,9.30,0,0,300,1\n"
                                     "000002.SZ,20240102,7.00,7.10,6.90,7.05,7.00,0,0,50,1\n")}),
        0);
    // For 3 January the later import wins: volume 250 stands in place of 200, with the new high
    // and close. This differs from two rows for one day within a single file, where the first is
    // kept. The bar of 2 January is absent from the second file and has to survive.
    const std::string after = answer(window);
    EXPECT_EQ(after, R"([["000001.SZ","20240102",9.39,9.42,9.21,9.21,100],)"
                     R"(["000001.SZ","20240103",9.20,9.35,9.10,9.30,250],)"
                     R"(["000001.SZ","20240104",9.30,9.40,9.20,9.35,300]])");
    // Asking twice shows that the refreshed answer is also the one repeated afterwards.
    EXPECT_EQ(answer(window), after);
    // The bars carry no name, so the six digits of the code serve as the name.
    EXPECT_EQ(json::parse(answer("/search.php?query=000002")),
              json::parse(R"([{"ts_code":"000002.SZ","name":"000002"}])"));

    // A service that never answered before gives the very same bytes.
    const std::string search = answer("/search.php?query=0000");
    // Stopped first, so that the fresh process has the database to itself and nothing of the old
    // cache can help it.
    service.stop();
    ServiceProcess fresh(database);
    EXPECT_EQ(http_get(fresh.port(), window).body, after);
    EXPECT_EQ(http_get(fresh.port(), "/search.php?query=0000").body, search);
}

// Three files fail for three reasons: an unknown header, a known header without a code in the file
// name, and a path that does not exist. They come before the good file in the command, so its bars
// prove that a refusal does not end the run.
TEST_F(CsvImport, AFileThatCannotBeReadIsRefusedWholeAndTheRestGoesIn) {
    const auto unknown = file("weird.csv", "when,what\n2024-01-02,1\n");
    const auto nameless =
        file("bars.csv", "日期,开盘,收盘,最高,最低,成交量\n2024-01-02,1,1,1,1,1\n");
    // The same header as in bars.csv, but this name holds the digits from which the code is taken.
    const auto good =
        file("000001.csv", "日期,开盘,收盘,最高,最低,成交量\n2024-01-02,9.39,9.21,9.42,9.21,100\n");
    std::string output;
    // One refused file is enough for exit code 1, although the good file has been stored.
    EXPECT_EQ(import({unknown, nameless, dir.path() / "missing.csv", good}, &output), 1);
    EXPECT_NE(output.find("weird.csv: 无法识别的表头"), std::string::npos) << output;
    EXPECT_NE(output.find("bars.csv: 无法从文件名确定股票代码"), std::string::npos) << output;
    EXPECT_NE(output.find("missing.csv: 找不到文件"), std::string::npos) << output;
    ServiceProcess service(database);
    const auto list = http_get(service.port(), "/stock_list.php").json()["stocks"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["ts_code"], "000001.SZ");
}

TEST_F(CsvImport, RealDataReplacesTheDemoMarket) {
    {
        // Started just for what it leaves behind: a database filled with 20 generated stocks. The
        // block ends it before the import.
        ServiceProcess demo(
            database, {"--demo-stocks", "20", "--demo-from", "20240101", "--today", "20240301"});
    }
    // Here the header is the first line, without the line of text seen in the earlier report file;
    // both forms are accepted.
    const auto real =
        file("sh600036.csv",
             "股票代码,股票名称,交易日期,开盘价,最高价,最低价,收盘价,前收盘价,成交量,成交额,"
             "流通市值,总市值\n"
             "sh600036,招商银行,2024-01-02,32.10,32.80,31.90,32.50,32.00,45678900,1,1,1\n");
    std::string output;
    ASSERT_EQ(import({real}, &output), 0) << output;
    ServiceProcess service(database);
    const auto list = http_get(service.port(), "/stock_list.php").json()["stocks"];
    // One stock and not 21: the generated ones are gone and not merely joined by the real one.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "招商银行");
    // The window spans the demo period, so a generated bar left under this code would raise the
    // count above one.
    EXPECT_EQ(
        http_get(service.port(), "/stock.php?code=600036.SH&start_date=20240101&end_date=20240301")
            .json()
            .size(),
        1u);
}

// The real daily files: the service must answer exactly their rows, gaps and unadjusted jumps kept.
struct CsvBar {
    // Eight digits without dashes, so comparing two of these as text also compares them as days.
    std::string date;
    std::string name;
    // The previous close is the file's own figure, which on an ex-dividend day differs from the
    // close of the row before. The volume is in shares, not yet in lots of 100.
    double open, high, low, close, previous_close, shares;
};

// Reads a report file independently of the import command's storage, to give the rows the service
// must answer. It expects a line of text and a header, so data begins at index 2. The fields used
// are 1 name, 2 date, 3 to 6 open, high, low and close, 7 previous close and 8 shares.
std::vector<CsvBar> read_daily_report(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    std::vector<CsvBar> bars;
    const auto lines = importer::csv_lines(content);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto f = importer::split_csv_line(lines[i].text);
        // Field 8 is read below, so a row needs at least nine fields.
        if (f.size() < 9) continue;
        bars.push_back({core::format_compact(*core::parse_dashed_date(f[2])), f[1], std::stod(f[3]),
                        std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[7]),
                        std::stod(f[8])});
    }
    return bars;
}

// Compares two long histories row by row, then counts suspensions and ex-dividend days to prove
// that the window really holds the hard cases.
TEST_F(CsvImport, RealFilesAreAnsweredRowForRow) {
    if (!shared_data_present()) GTEST_SKIP() << "real data not found at " << shared_data_dir();
    const auto folder = shared_data_dir() / "a-share-daily";
    std::string output;
    ASSERT_EQ(import({folder / "sz000001.csv", folder / "sz000587.csv"}, &output), 0) << output;
    ServiceProcess service(database);

    for (const auto& [file, code] :
         {std::pair{"sz000001.csv", "000001.SZ"}, std::pair{"sz000587.csv", "000587.SZ"}}) {
        const auto csv = read_daily_report(folder / file);
        const auto rows = http_get(service.port(), std::string("/stock.php?code=") + code +
                                                       "&start_date=20060101&end_date=20211231")
                              .json();
        // Cut to the same days as the request, both ends included, so that the two lists can be
        // walked with one index.
        std::vector<CsvBar> expected;
        for (const auto& bar : csv) {
            if (bar.date >= "20060101" && bar.date <= "20211231") expected.push_back(bar);
        }
        // Must hold before the loop, which uses the row index on both lists.
        ASSERT_EQ(rows.size(), expected.size()) << code;
        int gaps = 0, ex_dates = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& bar = expected[i];
            ASSERT_EQ(rows[i][1], bar.date) << code;
            EXPECT_NEAR(rows[i][2].get<double>(), bar.open, 1e-9) << code << " " << bar.date;
            EXPECT_NEAR(rows[i][3].get<double>(), bar.high, 1e-9) << code << " " << bar.date;
            EXPECT_NEAR(rows[i][4].get<double>(), bar.low, 1e-9) << code << " " << bar.date;
            EXPECT_NEAR(rows[i][5].get<double>(), bar.close, 1e-9) << code << " " << bar.date;
            // Rounds as the import does, with halves going up: 1000050 shares are 10000.5 lots and
            // give 10001.
            EXPECT_EQ(rows[i][6].get<std::int64_t>(), std::llround(bar.shares / 100))
                << code << " " << bar.date;
            // The first row has no row before it to compare with.
            if (i == 0) continue;
            const int previous = std::stoi(expected[i - 1].date);
            // With bars on 20240102 and 20240104, the next trading day after the first is
            // 20240103, which lies before the second, so a day is missing. Weekends and holidays
            // do not count as gaps.
            if (market::next_trading_day(previous) < std::stoi(bar.date)) ++gaps;  // a suspension
            // Prices have two decimals, so half a cent separates equal from different despite
            // rounding in doubles. A close of 10.10 followed by a previous close of 9.62 counts as
            // an ex-dividend day.
            if (std::abs(bar.previous_close - expected[i - 1].close) > 0.005)
                ++ex_dates;  // ex-dividend
        }
        // Without these two checks the comparison could pass on data that has no gap or jump to
        // keep.
        EXPECT_GT(gaps, 0) << code << ": the window should include a suspension";
        EXPECT_GT(ex_dates, 0) << code << ": the window should include an ex-dividend day";
    }
    const auto list = http_get(service.port(), "/stock_list.php").json()["stocks"];
    std::map<std::string, std::string> names;
    for (const auto& stock : list) names[stock["ts_code"]] = stock["name"];
    EXPECT_EQ(names["000001.SZ"], "平安银行");
    EXPECT_EQ(names["000587.SZ"], "*ST金洲") << "the name keeps its ST prefix";
    // The name is not ASCII, so it has to be percent-encoded for the URL. The query leaves out the
    // asterisk and must still find *ST金洲.
    const auto found =
        http_get(service.port(), "/search.php?query=" + core::percent_encode("ST金洲")).json();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["ts_code"], "000587.SZ");
}

}  // namespace
}  // namespace service_test
