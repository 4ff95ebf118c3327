/*
 * Recognizes a CSV layout from its header names and turns the fields of a row into checked values.
 * detect_layout records the column index of each known name, with -1 for an absent one, and
 * parse_row reads through those indices, so column order in the file does not matter. Prices come
 * out as whole thousandths of a yuan rounded to the fen, volumes as whole lots. A row is either
 * accepted completely or refused with the first reason found.
 */
#include "importer/layouts.h"

#include <charconv>
#include <cmath>

#include "core/dates.h"
#include "core/text.h"

namespace importer {

namespace {

constexpr std::int64_t kHighestPrice = 1'000'000'000;  // a million yuan, in thousandths
constexpr double kHighestVolume = 1e15;                // lots; beyond any day's trading
constexpr double kSharesPerLot = 100;
constexpr int kFirstExchangeDay = 19901219;

// An empty name matches nothing, not even a blank header cell. Where a header repeats a name, the
// first column counts.
int column(const std::vector<std::string>& header, std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return int(i);
    }
    return -1;
}

bool all_found(std::initializer_list<int> columns) {
    for (int c : columns) {
        if (c < 0) return false;
    }
    return true;
}

// The whole text must be a number: from_chars skips no leading spaces, and trailing characters
// such as in "12x" are refused. It does accept "inf" and "nan", hence the finite check.
std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// An absent column and a row that is too short both read as empty text. The fallback is static
// because a reference to it is returned.
const std::string& field(const std::vector<std::string>& fields, int index) {
    static const std::string kEmpty;
    return index >= 0 && std::size_t(index) < fields.size() ? fields[std::size_t(index)] : kEmpty;
}

}  // namespace

namespace {

// The header names of each bar layout; a layout matches when all but the optional code are there.
struct BarHeader {
    LayoutKind kind;
    std::string_view code, name, date, open, high, low, close, volume;
    bool code_required;
    bool volume_in_shares;
};
// Tried in this order, and the first match wins. The two flags say whether the code column must be
// present and whether volume is in shares rather than lots.
constexpr BarHeader kBarHeaders[] = {
    {LayoutKind::daily_report, "股票代码", "股票名称", "交易日期", "开盘价", "最高价", "最低价",
     "收盘价", "成交量", true, true},
    {LayoutKind::akshare, "股票代码", "", "日期", "开盘", "最高", "最低", "收盘", "成交量", false,
     false},
    {LayoutKind::tushare, "ts_code", "", "trade_date", "open", "high", "low", "close", "vol", true,
     false},
};

}  // namespace

std::optional<Layout> detect_layout(const std::vector<std::string>& header) {
    for (const auto& names : kBarHeaders) {
        Layout layout{names.kind};
        layout.code = column(header, names.code);
        layout.name = column(header, names.name);
        layout.date = column(header, names.date);
        layout.open = column(header, names.open);
        layout.high = column(header, names.high);
        layout.low = column(header, names.low);
        layout.close = column(header, names.close);
        layout.volume = column(header, names.volume);
        layout.volume_in_shares = names.volume_in_shares;
        if (all_found(
                {layout.date, layout.open, layout.high, layout.low, layout.close, layout.volume}) &&
            (layout.code >= 0 || !names.code_required)) {
            return layout;
        }
    }
    Layout list{LayoutKind::stock_list};
    list.code = column(header, "ts_code");
    list.name = column(header, "name");
    list.spell = column(header, "cnspell");
    list.industry = column(header, "industry");
    // A trade_date column marks a bar file that lacks some other column. Without this test it
    // could pass for a stock list and its bars would be dropped.
    if (all_found({list.code, list.name}) && column(header, "trade_date") < 0) return list;
    return std::nullopt;
}

// For example "10.455" gives 10 yuan and digits 4, 5, 5, so 1000 + 40 + 5 + 1 = 1046 fen, or 10460
// thousandths. Digits after the third are checked but do not affect the rounding.
std::optional<std::int64_t> parse_price(std::string_view text) {
    // Read digit by digit: a binary double of "10.455" lies below it and would round down.
    const auto dot = text.find('.');
    const auto whole = text.substr(0, dot);
    const auto fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    const auto all_digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // An empty part counts as all digits, so ".5" and "10." are accepted while "." and empty text
    // are not. Signs and exponents are refused.
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) {
        return std::nullopt;
    }
    std::int64_t yuan = 0;
    if (!whole.empty()) {
        const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), yuan);
        // Bounding the yuan here keeps the multiplications below from overflowing.
        if (error != std::errc() || yuan > kHighestPrice / 1000) return std::nullopt;
    }
    const auto digit = [&](std::size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
    const std::int64_t fen = yuan * 100 + digit(0) * 10 + digit(1) + (digit(2) >= 5 ? 1 : 0);
    const std::int64_t thousandths = fen * 10;
    // Tested after rounding: "0.004" becomes 0 and is refused, "0.005" becomes 10 and passes.
    if (thousandths <= 0 || thousandths > kHighestPrice) return std::nullopt;
    return thousandths;
}

core::Result<ParsedRow> parse_row(const Layout& layout, const std::vector<std::string>& fields,
                                  int latest_date) {
    ParsedRow row;
    row.code_text = field(fields, layout.code);
    row.name = field(fields, layout.name);
    row.spell = field(fields, layout.spell);
    // Where the layout has no code column, the empty code is let through for the caller to fill in
    // from the file name.
    if (layout.code >= 0 && row.code_text.empty()) return core::Failure{"缺少股票代码"};
    if (!core::is_valid_utf8(row.name) || core::has_control_characters(row.name)) {
        return core::Failure{"股票名称含有无效字符"};
    }
    // A stock list row is complete at this point; it has no date, prices or volume to read.
    if (layout.kind == LayoutKind::stock_list) {
        if (row.name.empty()) return core::Failure{"缺少股票名称"};
        row.industry = std::string(core::trim(field(fields, layout.industry)));
        if (!core::is_valid_utf8(row.industry) || core::has_control_characters(row.industry)) {
            return core::Failure{"行业含有无效字符"};
        }
        return row;
    }
    const auto date = core::parse_any_date(field(fields, layout.date));
    if (!date) return core::Failure{"日期无效: " + field(fields, layout.date)};
    if (*date < kFirstExchangeDay || *date > latest_date) return core::Failure{"日期超出范围"};
    row.date = *date;
    const auto open = parse_price(field(fields, layout.open));
    const auto high = parse_price(field(fields, layout.high));
    const auto low = parse_price(field(fields, layout.low));
    const auto close = parse_price(field(fields, layout.close));
    if (!open || !high || !low || !close) return core::Failure{"价格无效"};
    // These compare the rounded prices, and equality is allowed, so a day at a single price
    // passes.
    if (*low > *high || *open > *high || *open < *low || *close > *high || *close < *low) {
        return core::Failure{"开盘价或收盘价不在最高价与最低价之间"};
    }
    auto volume = parse_number(field(fields, layout.volume));
    // Converted before the range check, because the limit is in lots. 12350 shares are 123.5 lots,
    // stored as 124. A volume of 0 is accepted.
    if (volume && layout.volume_in_shares) *volume /= kSharesPerLot;
    if (!volume || *volume < 0 || *volume > kHighestVolume) return core::Failure{"成交量无效"};
    row.open = *open;
    row.high = *high;
    row.low = *low;
    row.close = *close;
    row.volume = std::llround(*volume);
    return row;
}

}  // namespace importer
