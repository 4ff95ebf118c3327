// Bars, search and stock lists from the demo market, over HTTP.
#include <gtest/gtest.h>

#include <regex>

#include "core/dates.h"
#include "core/text.h"
#include "http_client.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Starts the service on a small generated market and checks its answers over HTTP: daily bars,
// search, the stock list, random picks and the strong list. Each test gets its own database and
// process from the fixture. The fixed "today" makes exact dates and week numbers predictable. Bars
// come back as arrays, which the tests index by position, and one test restarts the service on the
// same database to see the data grow.
const std::vector<std::string> kSmallDemo = {"--demo-stocks", "40",      "--demo-from",
                                             "20230101",      "--today", "20241231"};

// Each row is code, date, open, high, low, close, volume, so index 1 is the date.
std::vector<std::string> dates_of(const json& rows) {
    std::vector<std::string> dates;
    for (const auto& row : rows) dates.push_back(row[1]);
    return dates;
}

// The directory must be declared before the service: members are built in order and destroyed in
// reverse, so the database folder exists before the process starts and outlives it.
class MarketCalls : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db", kSmallDemo};
    unsigned short port() const { return service.port(); }
    // The arguments go into the URL as they are, so tests can send malformed codes and dates. The
    // result is an array of rows for a usable request, but an object when a date is refused, so
    // check which it is before treating it as rows.
    json bars(const std::string& code, const std::string& first, const std::string& last) {
        return http_get(port(),
                        "/stock.php?code=" + code + "&start_date=" + first + "&end_date=" + last)
            .json();
    }
};

TEST_F(MarketCalls, AWindowHoldsEveryTradingDayAndNoWeekendOrHoliday) {
    // February 2024: the Spring Festival closed the exchanges from the 9th to the 16th.
    const auto rows = bars("000001.SZ", "20240201", "20240229");
    const std::vector<std::string> expected = {"20240201", "20240202", "20240205", "20240206",
                                               "20240207", "20240208", "20240219", "20240220",
                                               "20240221", "20240222", "20240223", "20240226",
                                               "20240227", "20240228", "20240229"};
    EXPECT_EQ(dates_of(rows), expected);
    for (const auto& row : rows) {
        // This has to stop the test on a short row, because indexing a constant JSON array past
        // its end is undefined.
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], "000001.SZ");
        const double open = row[2], high = row[3], low = row[4], close = row[5], volume = row[6];
        EXPECT_GE(high, std::max(open, close));
        EXPECT_LE(low, std::min(open, close));
        EXPECT_GT(low, 0);
        EXPECT_GT(volume, 0);
    }
    // Around National Day 2024 (1 to 7 October closed).
    EXPECT_EQ(dates_of(bars("600036.sh", "20240927", "20241009")),
              (std::vector<std::string>{"20240927", "20240930", "20241008", "20241009"}));
}

// A reversed window, an unknown code, a malformed code and a window without trading days all give
// an empty array. Only a badly formed date gives an object with a failure flag.
TEST_F(MarketCalls, OddWindowsAnswerAnEmptyListOrAFailure) {
    EXPECT_EQ(bars("000001.SZ", "20240301", "20240201"), json::array());
    EXPECT_EQ(bars("999999.SZ", "20240101", "20240301"), json::array());
    EXPECT_EQ(bars("000001.SZ'--", "20240101", "20240301"), json::array());
    EXPECT_EQ(bars("000001.SZ", "20240210", "20240218"), json::array()) << "all holiday";
    const auto bad_date = bars("000001.SZ", "2024-01-01", "20240301");
    EXPECT_TRUE(bad_date.is_object());
    // The default is true so that an answer without the flag fails the test too.
    EXPECT_FALSE(bad_date.value("success", true));
}

// The current day has no bar yet: with today at 20241231 the last one is 20241230. Starting later
// on the same file must add the missing days and leave the old rows as they were.
TEST_F(MarketCalls, BarsRunToTheLastTradingDayBeforeTodayAndExtendOnALaterStart) {
    const auto before = bars("300059.SZ", "20240101", "20241231");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back()[1], "20241230");
    // The first process is stopped before another one opens the same database file.
    service.stop();

    ServiceProcess later(dir.path() / "service.db",
                         {"--demo-stocks", "40", "--demo-from", "20230101", "--today", "20250110"});
    const auto extended =
        http_get(later.port(), "/stock.php?code=300059.SZ&start_date=20240101&end_date=20250131")
            .json();
    EXPECT_EQ(extended.back()[1], "20250109");
    // The old answer's length marks the split: that many leading rows must equal it exactly, and
    // the rows after it are the added days.
    EXPECT_EQ(json(std::vector<json>(extended.begin(), extended.begin() + long(before.size()))),
              before)
        << "earlier bars never change";
    EXPECT_EQ(
        dates_of(json(std::vector<json>(extended.begin() + long(before.size()), extended.end()))),
        (std::vector<std::string>{"20241231", "20250102", "20250103", "20250106", "20250107",
                                  "20250108", "20250109"}));

    // A fresh database made on the later day holds the very same bars.
    TempDir other;
    // Compares a database extended in two steps with one made in a single step. Equality means
    // that a bar does not depend on when it was generated.
    ServiceProcess fresh(other.path() / "service.db",
                         {"--demo-stocks", "40", "--demo-from", "20230101", "--today", "20250110"});
    EXPECT_EQ(
        http_get(fresh.port(), "/stock.php?code=300059.SZ&start_date=20240101&end_date=20250131")
            .json(),
        extended);
}

TEST_F(MarketCalls, SearchFindsByCodeNameAndPinyinInitials) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"000001", "000001.SZ"}, {"PAYH", "000001.SZ"}, {"payh", "000001.SZ"},
        {"平安", "000001.SZ"},   {"ZSYH", "600036.SH"}, {"WKA", "000002.SZ"},
        {"600962", "600962.SH"}, {"GSKJ", "603778.SH"},
    };
    // Only the first hit is compared, so the order of results matters here: the expected stock
    // must lead even when others match as well.
    for (const auto& [query, code] : cases) {
        const auto found =
            http_get(port(), "/search.php?query=" + core::percent_encode(query)).json();
        ASSERT_TRUE(found.is_array()) << query;
        ASSERT_FALSE(found.empty()) << query;
        EXPECT_EQ(found[0]["ts_code"], code) << query;
        EXPECT_TRUE(found[0].contains("name"));
    }
    const auto banks = http_get(port(), "/search.php?query=" + core::percent_encode("银行")).json();
    EXPECT_GE(banks.size(), 2u);
    // The percent sign and underscore are wildcards in SQL LIKE. Used unescaped in a pattern they
    // would match every stock, so an empty array shows they are taken literally. An empty query
    // also finds nothing, not everything.
    for (const std::string literal : {"%", "_", "' OR '1'='1", ""}) {
        EXPECT_EQ(http_get(port(), "/search.php?query=" + core::percent_encode(literal)).json(),
                  json::array())
            << literal;
    }
    // Every code in this universe has 0 as its second digit, so up to 40 stocks could match; the
    // answer must stop at 20.
    EXPECT_LE(http_get(port(), "/search.php?query=0").json().size(), 20u);
}

TEST_F(MarketCalls, TheStockListCarriesTheUniverseAndAVersionToCacheOn) {
    const auto list = http_get(port(), "/stock_list.php").json();
    EXPECT_EQ(list["code"], 0);
    ASSERT_EQ(list["stocks"].size(), 40u);
    std::map<std::string, json> by_code;
    for (const auto& stock : list["stocks"]) by_code[stock["ts_code"]] = stock;
    for (const auto& [code, name, spell] :
         {std::tuple{"000001.SZ", "平安银行", "payh"}, std::tuple{"300059.SZ", "东方财富", "dfcf"},
          std::tuple{"600036.SH", "招商银行", "zsyh"}, std::tuple{"601696.SH", "中银证券", "zyzq"},
          std::tuple{"605399.SH", "晨光新材", "cgxc"}}) {
        // The check must stop the test first, since indexing the map with an absent code would
        // quietly insert a null entry.
        ASSERT_TRUE(by_code.count(code)) << code;
        EXPECT_EQ(by_code[code]["name"], name);
        EXPECT_EQ(by_code[code]["cnspell"], spell);
    }
    for (const auto& stock : list["stocks"]) {
        // Shenzhen codes must begin with 000 to 003, 300 or 301, and Shanghai codes with 600, 601,
        // 603 or 605.
        EXPECT_TRUE(
            std::regex_match(stock["ts_code"].get<std::string>(),
                             std::regex(R"((00[0-3]|30[01])\d{3}\.SZ|(60[0135])\d{3}\.SH)")));
    }
    // A client that sends back the version it holds gets a short answer without the stocks, and
    // the same version again.
    const std::string version = list["version"];
    const auto same =
        http_get(port(), "/stock_list.php?version=" + core::percent_encode(version)).json();
    EXPECT_EQ(same["unchanged"], true);
    EXPECT_FALSE(same.contains("stocks"));
    EXPECT_EQ(same["version"], version);
}

TEST_F(MarketCalls, RandomPicksAndTheStrongListComeFromTheData) {
    const auto picks = http_get(port(), "/ram_search.php").json();
    ASSERT_TRUE(picks.is_array());
    ASSERT_FALSE(picks.empty());
    EXPECT_TRUE(picks[0].contains("ts_code") && picks[0].contains("name"));

    const auto strong = http_get(port(), "/strong/get_strong_list.php").json();
    EXPECT_EQ(strong["code"], 200);
    const auto& data = strong["data"];
    // Today, 31 December 2024, is a Tuesday, so its own week is unfinished and the list is dated
    // to the Friday before.
    EXPECT_EQ(data["update_time"], "2024-12-27") << "the latest week that has ended";
    EXPECT_EQ(data["period_name"], "2024第52周数据");
    ASSERT_EQ(data["stocks"].size(), 10u);
    for (std::size_t i = 1; i < data["stocks"].size(); ++i) {
        EXPECT_GE(data["stocks"][i - 1]["change"].get<double>(),
                  data["stocks"][i]["change"].get<double>());
    }
    const auto& top = data["stocks"][0];
    // The window opens on the Friday before the ranked week, so its first row supplies the base
    // close and its last row the final one. A rise from 10.00 to 10.50 would give 5 percent.
    const auto week = bars(top["code"], "20241220", "20241227");
    const double previous = week.front()[5], last = week.back()[5];
    // Rounding to two decimals can shift the change by up to 0.005, which the tolerance just
    // covers.
    EXPECT_NEAR(top["change"].get<double>(), (last / previous - 1) * 100, 0.006);
}

}  // namespace
}  // namespace service_test
