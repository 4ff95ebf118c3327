// The market calls on imported data that ends in the past: where the bars end, the strong list of
// the last week, the news line; and the import's own messages.
#include <gtest/gtest.h>

#include <fstream>

#include "http_client.h"
#include "market/strong_list.h"
#include "import_fixture.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks the market calls on data whose last day is long past, and the messages for files that
// hold nothing. The first test feeds made-up weekly closes straight to the ranking, while the
// others go through the import command and, for the market calls, a service on the resulting
// database. This helper builds one such close from a code and two whole-number prices, the one
// before the week given first. The generated bars repeat the ranking's idea over a real calendar
// week, so the expected order follows from the stock codes.
store::WeeklyClose weekly(const std::string& code, std::int64_t previous, std::int64_t last) {
    return {{code, "股票" + code, ""}, "银行", last, previous};
}

TEST(StrongList, OnlyStocksThatRoseAreListedStrongestFirst) {
    // Covers both sides of zero closely: a rise of 1 in 10000 is listed, no change and a fall of 1
    // are not. A previous close of 0 allows no percentage, so that stock is left out.
    const std::vector<store::WeeklyClose> closes = {
        weekly("000001.SZ", 10000, 9000),   // fell 10 %
        weekly("000002.SZ", 10000, 10500),  // rose 5 %
        weekly("000004.SZ", 10000, 10000),  // unchanged
        weekly("600000.SH", 10000, 12000),  // rose 20 %
        weekly("600004.SH", 10000, 10001),  // rose 0.01 %
        weekly("600006.SH", 0, 10000),      // no close before the week
        weekly("600007.SH", 10000, 10000 - 1),
    };
    const auto list = market::strongest(closes, 10);
    std::vector<std::pair<std::string, double>> got;
    for (const auto& stock : list) got.emplace_back(stock.code, stock.change);
    // The changes are compared exactly, in percent: from 10000 to 12000 is 20.0, and to 10001 is
    // 0.01.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{
                       {"600000.SH", 20.0}, {"000002.SZ", 5.0}, {"600004.SH", 0.01}}));
    // Three stocks rose, so a limit of 2 has something to cut.
    EXPECT_EQ(market::strongest(closes, 2).size(), 2u);
}

// Twelve stocks that closed at 10.00 on Friday 7 January 2022 and moved by -3 % to +8 % by
// Friday 14 January, the last day of the data.
std::string two_weeks_of_bars() {
    std::string csv =
        "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
    for (int i = 0; i < 12; ++i) {
        // The codes run from 600010 to 600021.
        const std::string code = "6000" + std::to_string(10 + i) + ".SH";
        // The change is i - 3 percent: 9.70 for the first stock, 10.00 for the fourth and 10.80
        // for the last.
        const double last = 10.0 * (1 + (i - 3) / 100.0);
        csv += code + ",20220107,10,10,10,10,10,0,0,1000,1\n";
        // The days between stay at 10, so the whole move falls on the last Friday.
        for (const char* day : {"20220110", "20220111", "20220112", "20220113"})
            csv += code + "," + day + ",10,10,10,10,10,0,0,1000,1\n";
        const std::string close = std::to_string(last);
        // High and low are stretched to hold both the open of 10 and the new close, since the
        // import refuses a bar whose prices lie outside its range.
        csv += code + ",20220114,10," + std::to_string(std::max(last, 10.0)) + "," +
               std::to_string(std::min(last, 10.0)) + "," + close + ",10,0,0,1000,1\n";
    }
    return csv;
}

class ImportedMarket : public ImportFixture {};

TEST_F(ImportedMarket, TheCallsSayWhereTheBarsEndAndListTheLastWeeksGainers) {
    // The stock list brings names and industries for two of the twelve codes; the others have bars
    // alone.
    const auto list = file("stock_basic.csv",
                           "ts_code,symbol,name,area,industry,cnspell\n"
                           "600019.SH,600019,宝钢股份,上海,普钢,bggf\n"
                           "600018.SH,600018,上港集团,上海,港口,sgjt\n");
    std::string output;
    ASSERT_EQ(import({list, file("daily.csv", two_weeks_of_bars())}, &output), 0) << output;
    ServiceProcess service(database);

    const auto stocks = http_get(service.port(), "/stock_list.php").json();
    EXPECT_EQ(stocks["data_end"], "20220114");
    // A client that sends the version it holds is told that nothing changed, and still learns
    // where the data ends.
    const auto same =
        http_get(service.port(), "/stock_list.php?version=" + stocks["version"].get<std::string>())
            .json();
    EXPECT_EQ(same["unchanged"], true);
    EXPECT_EQ(same["data_end"], "20220114");

    const auto data = http_get(service.port(), "/strong/get_strong_list.php").json()["data"];
    EXPECT_EQ(data["update_time"], "2022-01-14");
    // The week is named after the last day of the data and not after today: 14 January 2022 falls
    // in the second week.
    EXPECT_EQ(data["period_name"], "2022第2周数据");
    // These are i = 4 to 11, or 600014 to 600021. The fourth stock, 600013, did not move and is
    // left out with the three that fell.
    ASSERT_EQ(data["stocks"].size(), 8u) << "the eight stocks that rose, none that fell";
    EXPECT_EQ(data["stocks"][0]["code"], "600021.SH");
    EXPECT_EQ(data["stocks"][0]["change"], 8.0);
    EXPECT_EQ(data["stocks"][7]["code"], "600014.SH");
    EXPECT_EQ(data["stocks"][7]["change"], 1.0);
    std::map<std::string, std::string> concepts;
    for (const auto& stock : data["stocks"]) concepts[stock["code"]] = stock["concept"];
    EXPECT_EQ(concepts["600019.SH"], "普钢") << "the industry of the stock list";
    EXPECT_EQ(concepts["600018.SH"], "港口");
    // 600020 rose by 7 % and is listed, but the stock list has no line for it.
    EXPECT_EQ(concepts["600020.SH"], "") << "nothing made up where the industry is unknown";

    const auto news = http_get(service.port(), "/marquee.php").json()["data"];
    ASSERT_FALSE(news.empty());
    // The text keeps its placeholders, and the date to put in comes separately in ext_data.
    EXPECT_EQ(news[0]["content"], "{icon} 行情数据已更新至 {date}");
    EXPECT_EQ(news[0]["ext_data"]["date"], "2022-01-14");
    for (const auto& item : news) {
        EXPECT_EQ(item["content"].get<std::string>().find("学员"), std::string::npos)
            << "no count of runs before the first run";
    }
}

// One run gets a missing path, a file of no bytes and a file of blank lines, and each must be
// named in the output.
TEST_F(ImportedMarket, AMissingOrEmptyFileIsNamedAsSuch) {
    const auto empty = file("000001.csv", "");
    // Line breaks and spaces are not content, so this file is reported as empty and not as one
    // with an unknown header.
    const auto blank = file("000002.csv", "\n  \n");
    std::string output;
    EXPECT_EQ(import({dir.path() / "missing.csv", empty, blank}, &output), 1);
    for (const auto& [name, message] :
         {std::pair{"missing.csv", "找不到文件"}, std::pair{"000001.csv", "文件为空"},
          std::pair{"000002.csv", "文件为空"}}) {
        // Name and message are looked for as one string, so a message given for another file does
        // not count.
        EXPECT_NE(output.find(std::string(name) + ": " + message), std::string::npos)
            << name << "\n"
            << output;
    }
}

}  // namespace
}  // namespace service_test
