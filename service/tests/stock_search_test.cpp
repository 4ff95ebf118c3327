// The in-memory stock search against the LIKE query it replaces, on the same stocks.
#include <gtest/gtest.h>

#include "market/demo_universe.h"
#include "market/pinyin.h"
#include "market/stock_search.h"
#include "store/sqlite/database.h"

namespace service_test {
namespace {

using store::StockSummary;

// The query "search.php" ran before the index, kept here as the reference.
constexpr const char* kLikeSearch =
    "SELECT ts_code, name, cnspell FROM stocks "
    "WHERE ts_code LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\' OR cnspell LIKE ?1 ESCAPE '\\' "
    "ORDER BY ts_code LIMIT ?2";

// Turns plain text into a LIKE pattern that matches it anywhere in a value: "A_B" becomes
// "%A\_B%", and empty text becomes "%%", which matches every text. Going byte by byte is fine for
// UTF-8, because the bytes of a multi-byte character are never equal to one of these three ASCII
// signs.
std::string like_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

// Holds the stocks in an SQLite table and answers searches with the query above, so the expected
// results come from SQLite itself and not from lists written by hand. LIKE ignores case for ASCII
// letters only, and the index has to match that.
class LikeReference {
  public:
    explicit LikeReference(const std::vector<StockSummary>& stocks) {
        // The code is the primary key, so the list handed in must not hold the same code twice.
        db_.exec("CREATE TABLE stocks (ts_code TEXT PRIMARY KEY, name TEXT, cnspell TEXT)");
        for (const auto& stock : stocks) {
            db_.use("INSERT INTO stocks VALUES (?, ?, ?)")
                .bind(1, stock.ts_code)
                .bind(2, stock.name)
                .bind(3, stock.cnspell)
                .run();
        }
    }
    // The pattern is bound once and used for the three columns, since each of them names ?1. The
    // ordering by code happens before the limit, so a limit of 3 gives the three lowest matching
    // codes.
    std::vector<std::string> codes(std::string_view text, int limit) {
        auto rows = db_.use(kLikeSearch);
        rows.bind(1, like_pattern(text)).bind(2, limit);
        std::vector<std::string> list;
        while (rows.step()) list.push_back(rows.text(0));
        return list;
    }

  private:
    // Each such connection has a database of its own in memory, which disappears together with it.
    store::sqlite::Connection db_{":memory:"};
};

// Keeps the order of the stocks, so the comparison checks the sorting as well as the matches.
std::vector<std::string> codes_of(const std::vector<StockSummary>& stocks) {
    std::vector<std::string> list;
    for (const auto& stock : stocks) list.push_back(stock.ts_code);
    return list;
}

// The demo universe, and names with what trips a search: full-width letters, Latin letters in
// mixed case, signs LIKE treats as wildcards, the ST prefixes, digits in names.
std::vector<StockSummary> universe() {
    std::vector<StockSummary> stocks;
    for (const auto& stock : market::demo_universe(1200, 20060104)) {
        // The demo stocks get their spelling from pinyin_initials, while the odd ones below carry
        // theirs by hand. That allows spellings such as "ycz y", whose space is what the query "Y
        // Y" looks for.
        stocks.push_back({stock.ts_code, stock.name, market::pinyin_initials(stock.name)});
    }
    const std::vector<StockSummary> odd = {
        {"000002.SZ", "万科Ａ", "wka"},        {"000100.SZ", "TCL科技", "tclkj"},
        {"000004.SZ", "*ST国华", "*stgh"},     {"600519.SH", "贵州茅台", "gzmt"},
        {"300999.SZ", "金龙鱼", "jly"},        {"688001.SH", "华兴源创", "hxyc"},
        {"002999.SZ", "A_B%C\\股份", "abcgf"}, {"600999.SH", "招商证券", "zszq"},
        {"603999.SH", "读者传媒", "dzcm"},     {"001999.SZ", "XD平安银", "xdpay"},
        {"300998.SZ", "宁德时代", "ndsd"},     {"600998.SH", "九州通", "jzt"},
        {"002998.SZ", "优彩资源", "ycz y"},    {"601999.SH", "出版传媒", "cbcm"},
        {"000998.SZ", "隆平高科", "lpgk"},     {"300997.SZ", "欢乐家", "hlj"},
        {"300996.SZ", "普联软件", "plrj"},     {"300995.SZ", "奇德新材", "qdxc"},
        {"002997.SZ", "瑞鹄模具", "rhmj"},     {"600997.SH", "开滦股份", "klgf"},
        {"605999.SH", "ST海越", "sthy"},       {"601998.SH", "中信银行", "zxyh"},
        {"601997.SH", "贵阳银行", "gyyh"},     {"300994.SZ", "久祺股份", "jqgf"},
        {"003999.SZ", "Abc科技", "abckj"},     {"003998.SZ", "aBC医药", "abcyy"},
    };
    for (const auto& stock : odd) {
        // A demo stock with the same code gives way to the odd one, which keeps the codes unique
        // as the reference table requires. The odd stocks go to the end and are not sorted,
        // 000100.SZ before 000004.SZ for example, so a search cannot rely on the order of its
        // input.
        std::erase_if(stocks, [&](const auto& s) { return s.ts_code == stock.ts_code; });
        stocks.push_back(stock);
    }
    return stocks;
}

TEST(StockSearch, FindsWhatTheLikeQueryFound) {
    const auto stocks = universe();
    const market::StockSearch search(stocks);
    LikeReference reference(stocks);
    // No expected results are listed, because the reference works them out; a new query needs just
    // its text here. Some entries are meant to find nothing: "000001.SZX", for one, is a character
    // longer than a full code.
    const std::vector<std::string> queries = {
        // code prefixes and parts of codes
        "000001",
        "600",
        "6000",
        "30099",
        "0",
        "1",
        ".SZ",
        ".sh",
        "SH",
        "Z",
        "99.S",
        "000001.SZ",
        "000001.SZX",
        // pinyin initials in either case, whole and in part
        "PAYH",
        "payh",
        "PaYh",
        "ZS",
        "zszq",
        "WKA",
        "TCLKJ",
        "tcl",
        "*ST",
        "*st",
        "ST",
        "YH",
        "GZMT",
        "XDPAY",
        "Y Y",
        "ycz y",
        // names and parts of names
        "平安",
        "银行",
        "招商银行",
        "万科",
        "Ａ",
        "万科Ａ",
        "贵州茅台",
        "茅",
        "传媒",
        "ST国华",
        "科技",
        "股份",
        "Abc",
        "ABC",
        "abc",
        "aBc科技",
        // what LIKE would read as wildcards or escapes, and other odd input
        "%",
        "_",
        "\\",
        "A_B",
        "B%C",
        "%C\\",
        "'",
        "' OR '1'='1",
        "\"",
        "*",
        "-",
        "..",
        " ",
        "银行 ",
        "a b",
        "国华*",
        "QQQQ",
        "9999999",
        "是",
        "😀",
        // the empty text finds every stock
        "",
    };
    for (const auto& query : queries) {
        // The small limits show which matches are kept when there are too many: they must be the
        // lowest codes, not just the first ones the index comes across.
        for (const int limit : {20, 3, 1}) {
            EXPECT_EQ(codes_of(search.find(query, std::size_t(limit))),
                      reference.codes(query, limit))
                << '"' << query << "\" limit " << limit;
        }
    }
}

TEST(StockSearch, AnswersNamesAndSpellingsAsStored) {
    // The stocks are given in falling order of code, and the answers below must come in rising
    // order.
    const market::StockSearch search({{"600036.SH", "招商银行", "zsyh"},
                                      {"000002.SZ", "万科Ａ", "wka"},
                                      {"000001.SZ", "平安银行", "payh"}});
    const auto found = search.find("YH", 20);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].ts_code, "000001.SZ");
    EXPECT_EQ(found[0].name, "平安银行");
    // The query was in capitals, but the spelling comes back in the lower case it was stored in;
    // any folding for the comparison must not leak into the answer.
    EXPECT_EQ(found[0].cnspell, "payh");
    EXPECT_EQ(found[1].ts_code, "600036.SH");
    // A search over no stocks must give an empty list for an ordinary query.
    EXPECT_TRUE(market::StockSearch({}).find("PAYH", 20).empty());
}

}  // namespace
}  // namespace service_test
