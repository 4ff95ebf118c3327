#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

// The CSV layouts the import reads, told apart by their header line.
namespace importer {

enum class LayoutKind {
    tushare,       // ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount
    akshare,       // 日期,开盘,收盘,最高,最低,成交量,... (股票代码 optional)
    daily_report,  // note line, then 股票代码,股票名称,交易日期,开盘价,最高价,最低价,收盘价,...
    stock_list,    // ts_code,name[,cnspell,industry,...]: names only, no bars
};

struct Layout {
    LayoutKind kind;
    int code = -1;  // column indexes; -1 where the layout has none
    int name = -1;
    int spell = -1;
    int industry = -1;
    int date = -1;
    int open = -1;
    int high = -1;
    int low = -1;
    int close = -1;
    int volume = -1;
    bool volume_in_shares = false;  // rather than in lots of 100 shares
};

std::optional<Layout> detect_layout(const std::vector<std::string>& header);

// One data row read by its layout; prices in thousandths of a yuan rounded to whole fen, volume
// in whole lots.
struct ParsedRow {
    std::string code_text;  // as written; empty when the layout has no code column
    std::string name;
    std::string spell;
    std::string industry;
    int date = 0;
    std::int64_t open = 0;
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t close = 0;
    std::int64_t volume = 0;
};

// Checks every value, including that open and close lie within low and high.
core::Result<ParsedRow> parse_row(const Layout& layout, const std::vector<std::string>& fields,
                                  int latest_date);

// "66.4" → 66400 and "10.455" → 10460 thousandths (whole fen, halves up); nullopt for text that
// is not a plain positive decimal.
std::optional<std::int64_t> parse_price(std::string_view text);

}  // namespace importer
