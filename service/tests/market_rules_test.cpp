// Pure market rules: the trading calendar, names, pinyin initials and price limits.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/dates.h"
#include "importer/csv.h"
#include "market/calendar.h"
#include "market/pinyin.h"
#include "market/stock_rules.h"
#include "service_process.h"
#include "store/name_periods.h"

namespace service_test {
namespace {

// Checks the market rules by calling them directly, without a running service: which days trade,
// how names are cleaned and spelled, which codes are accepted, how price limits round and how name
// periods merge. Most tests compare small tables of inputs and expected results. Two compare the
// rules with real CSV files and are skipped when those are absent. This helper loads such a file
// whole and in binary mode, so the bytes reach the CSV splitter unchanged.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TradingCalendar, MatchesTheExchangesRealCalendar) {
    if (!shared_data_present()) GTEST_SKIP() << "real data not found at " << shared_data_dir();
    const std::string text = read_text(shared_data_dir() / "trade_calendar.csv");
    std::set<int> real;
    for (const auto& line : importer::csv_lines(text)) {
        const auto fields = importer::split_csv_line(line.text);
        // A line whose first field is not a dashed date, such as a heading, adds nothing to the
        // set.
        if (const auto date = core::parse_dashed_date(fields[0])) real.insert(*date);
    }
    int checked = 0;
    // Dates are plain integers, so the step must go through add_days: adding 1 to 20060131 would
    // not give 20060201. Comparing each day both ways catches missing trading days as well as
    // extra ones.
    for (int day = 20060101; day <= 20220114; day = core::add_days(day, 1)) {
        EXPECT_EQ(market::is_trading_day(day), real.count(day) == 1) << day;
        ++checked;
    }
    // The range spans 5858 days; the count guards against a loop that ends early and so passes
    // without checking much.
    EXPECT_GT(checked, 5800);
}

TEST(TradingCalendar, KnowsRecentHolidaysAndStepsOverThem) {
    const std::vector<std::pair<int, bool>> days = {
        {20240209, false}, {20240219, true},  {20241001, false}, {20241008, true},
        {20250130, false}, {20250205, true},  {20251008, false}, {20251009, true},
        {20260101, false}, {20260105, true},  {20260217, false}, {20261215, true},
        {20261219, false}, {20270101, false}, {20270208, false},
    };
    for (const auto& [day, trading] : days) EXPECT_EQ(market::is_trading_day(day), trading) << day;
    // Both searches exclude the day they start from: 20240208 is itself a trading day, yet the
    // answer is the 19th, after the holiday.
    EXPECT_EQ(market::next_trading_day(20240208), 20240219);
    EXPECT_EQ(market::previous_trading_day(20241008), 20240930);
}

// Display names lose inner spaces, full-width letters and the day marks XD, DR, N and C, but keep
// ST and *ST because those are part of the stock's status. A leading letter that belongs to the
// name, as in TCL, stays.
TEST(StockNames, CleanDisplayAndStRules) {
    const std::vector<std::pair<std::string, std::string>> display = {
        {"万 科Ａ", "万科A"},   {"XD平安银", "平安银"},   {"N菜百", "菜百"},
        {"C菜百", "菜百"},      {"XD*ST金洲", "*ST金洲"}, {"DR晨光", "晨光"},
        {"TCL科技", "TCL科技"}, {"ST国华", "ST国华"},
    };
    for (const auto& [day_name, name] : display)
        EXPECT_EQ(market::display_name(day_name), name) << day_name;
    for (const std::string st : {"ST国华", "*ST金洲", "XDST东凌", "S*ST集琦", "SST华新"}) {
        EXPECT_TRUE(market::is_st_name(st)) << st;
    }
    // STAR begins with the letters ST but is an ordinary word, so testing the prefix alone would
    // be wrong.
    for (const std::string plain : {"平安银行", "XD平安银", "STAR电子", "万科A"}) {
        EXPECT_FALSE(market::is_st_name(plain)) << plain;
    }
}

// Several characters here have two readings, and the stock name decides: 长 and 重 give c, 藏 gives z
// and 厦 gives x. Spaces vanish, full-width letters become plain ones and the asterisk is kept.
TEST(PinyinInitials, SpellStockNamesAsTheClientSearchesThem) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"平安银行", "payh"}, {"万科A", "wka"},     {"*ST国华", "*stgh"}, {"长江电力", "cjdl"},
        {"重庆啤酒", "cqpj"}, {"西藏药业", "xzyy"}, {"厦门象屿", "xmxy"}, {"国晟科技", "gskj"},
        {"万 科Ａ", "wka"},   {"东方财富", "dfcf"},
    };
    for (const auto& [name, spell] : names) EXPECT_EQ(market::pinyin_initials(name), spell) << name;
}

TEST(PinyinInitials, AgreeWithAPublishedListForNearlyAllNames) {
    if (!shared_data_present()) GTEST_SKIP() << "real data not found at " << shared_data_dir();
    const std::string text = read_text(shared_data_dir() / "stock_list.csv");
    const auto lines = importer::csv_lines(text);
    const auto header = importer::split_csv_line(lines[0].text);
    const auto column = [&](const std::string& name) {
        // A missing column gives the header's length as its index.
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t name_at = column("name_tushare_2026"),
                      spell_at = column("cnspell_tushare_2026");
    int total = 0, agree = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = importer::split_csv_line(lines[i].text);
        if (fields.size() <= spell_at || fields[name_at].empty()) continue;
        ++total;
        std::string spell = fields[spell_at];
        // The cast is needed because tolower is undefined for negative values, which bytes of
        // non-ASCII text can be where char is signed.
        for (char& c : spell) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (market::pinyin_initials(fields[name_at]) == spell) ++agree;
    }
    // Enough names must have been compared for the share to mean anything, and it keeps the
    // division below away from zero.
    ASSERT_GT(total, 3000);
    EXPECT_GE(double(agree) / total, 0.98) << agree << " of " << total;
}

// The main board allows 10 percent, or 5 for ST stocks. Codes starting with 300 move from 10 to 20
// percent between 20200821 and 20200824, and there ST status does not lower the rate.
TEST(PriceLimits, FollowBoardStatusAndDate) {
    EXPECT_DOUBLE_EQ(market::limit_rate("000001.SZ", false, 20240102), 0.10);
    EXPECT_DOUBLE_EQ(market::limit_rate("600036.SH", true, 20240102), 0.05);
    EXPECT_DOUBLE_EQ(market::limit_rate("300059.SZ", false, 20200821), 0.10);
    EXPECT_DOUBLE_EQ(market::limit_rate("300059.SZ", false, 20200824), 0.20);
    EXPECT_DOUBLE_EQ(market::limit_rate("300059.SZ", true, 20240102), 0.20);
    struct Case {
        std::int64_t previous;
        double rate;
        std::int64_t up, down;
    };
    // Limits are rounded to the nearest ten, with halves going up: 10050 plus 10 percent is 11055
    // and becomes 11060, while 3330 less 5 percent is 3163.5 and becomes 3160.
    for (const auto& c : {Case{10050, 0.10, 11060, 9050}, Case{3330, 0.05, 3500, 3160},
                          Case{9210, 0.20, 11050, 7370}}) {
        EXPECT_EQ(market::limit_up_price(c.previous, c.rate), c.up) << c.previous;
        EXPECT_EQ(market::limit_down_price(c.previous, c.rate), c.down) << c.previous;
    }
}

// An empty expected value means the code is refused. The digits must suit the exchange: 000001 is
// accepted for SZ but not for SH.
TEST(StockCodes, OnlyTheClientsBoardsAreAccepted) {
    const std::vector<std::pair<std::string, std::string>> codes = {
        {"000001.SZ", "000001.SZ"}, {"sz000001", "000001.SZ"}, {"600036.sh", "600036.SH"},
        {"301138.SZ", "301138.SZ"}, {"688001.SH", ""},         {"000001.SH", ""},
        {"830001.BJ", ""},          {"00001.SZ", ""},          {"000001.SZ'", ""},
    };
    for (const auto& [text, code] : codes)
        EXPECT_EQ(market::normalize_ts_code(text).value_or(""), code) << text;
}

// The incoming batch covers 20210601 to 20220301. The stored period that overlaps it is cut to end
// on 20210531, the day before, and the earlier period stays whole although it has the same name as
// the new one.
TEST(NamePeriods, ANewBatchWinsInsideItsSpanOnly) {
    const std::vector<store::NamePeriod> stored = {{20200101, 20201231, "甲公司"},
                                                   {20210101, 20211231, "ST甲公司"}};
    const auto merged =
        store::merge_name_periods(stored, {{20210601, 20220301, "甲公司"}}, 20210601, 20220301);
    const std::vector<std::tuple<int, int, std::string>> expected = {
        {20200101, 20201231, "甲公司"},
        {20210101, 20210531, "ST甲公司"},
        {20210601, 20220301, "甲公司"}};
    ASSERT_EQ(merged.size(), expected.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(std::tuple(merged[i].first_date, merged[i].last_date, merged[i].name),
                  expected[i]);
    }
}

}  // namespace
}  // namespace service_test
