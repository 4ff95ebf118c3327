#include "importer/layouts.h"

#include <charconv>
#include <cmath>

#include "core/dates.h"
#include "core/text.h"

namespace importer {

namespace {

constexpr std::int64_t kHighestPrice = 1'000'000'000;  // a million yuan, in thousandths
constexpr int kFirstExchangeDay = 19901219;

int column(const std::vector<std::string>& header, std::string_view name) {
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

std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

const std::string& field(const std::vector<std::string>& fields, int index) {
    static const std::string kEmpty;
    return index >= 0 && std::size_t(index) < fields.size() ? fields[std::size_t(index)] : kEmpty;
}

}  // namespace

std::optional<Layout> detect_layout(const std::vector<std::string>& header) {
    Layout layout{LayoutKind::daily_report};
    layout.code = column(header, "股票代码");
    layout.name = column(header, "股票名称");
    layout.date = column(header, "交易日期");
    layout.open = column(header, "开盘价");
    layout.high = column(header, "最高价");
    layout.low = column(header, "最低价");
    layout.close = column(header, "收盘价");
    layout.volume = column(header, "成交量");
    layout.lots_per_volume_unit = 0.01;
    if (all_found({layout.code, layout.date, layout.open, layout.high, layout.low, layout.close,
                   layout.volume})) {
        return layout;
    }
    layout = Layout{LayoutKind::akshare};
    layout.code = column(header, "股票代码");
    layout.date = column(header, "日期");
    layout.open = column(header, "开盘");
    layout.high = column(header, "最高");
    layout.low = column(header, "最低");
    layout.close = column(header, "收盘");
    layout.volume = column(header, "成交量");
    if (all_found(
            {layout.date, layout.open, layout.high, layout.low, layout.close, layout.volume})) {
        return layout;
    }
    layout = Layout{LayoutKind::tushare};
    layout.code = column(header, "ts_code");
    layout.date = column(header, "trade_date");
    layout.open = column(header, "open");
    layout.high = column(header, "high");
    layout.low = column(header, "low");
    layout.close = column(header, "close");
    layout.volume = column(header, "vol");
    if (all_found({layout.code, layout.date, layout.open, layout.high, layout.low, layout.close,
                   layout.volume})) {
        return layout;
    }
    layout = Layout{LayoutKind::stock_list};
    layout.code = column(header, "ts_code");
    layout.name = column(header, "name");
    layout.spell = column(header, "cnspell");
    if (all_found({layout.code, layout.name}) && column(header, "trade_date") < 0) return layout;
    return std::nullopt;
}

std::optional<std::int64_t> parse_price(std::string_view text) {
    const auto value = parse_number(text);
    if (!value || *value <= 0) return std::nullopt;
    const auto thousandths = std::int64_t(std::llround(*value * 1000.0));
    if (thousandths <= 0 || thousandths > kHighestPrice) return std::nullopt;
    return thousandths;
}

core::Result<ParsedRow> parse_row(const Layout& layout, const std::vector<std::string>& fields,
                                  int latest_date) {
    ParsedRow row;
    row.code_text = field(fields, layout.code);
    row.name = field(fields, layout.name);
    row.spell = field(fields, layout.spell);
    if (layout.code >= 0 && row.code_text.empty()) return core::Failure{"缺少股票代码"};
    if (!core::is_valid_utf8(row.name) || core::has_control_characters(row.name)) {
        return core::Failure{"股票名称含有无效字符"};
    }
    if (layout.kind == LayoutKind::stock_list) {
        if (row.name.empty()) return core::Failure{"缺少股票名称"};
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
    if (*low > *high || *open > *high || *open < *low || *close > *high || *close < *low) {
        return core::Failure{"开盘价或收盘价不在最高价与最低价之间"};
    }
    const auto volume = parse_number(field(fields, layout.volume));
    if (!volume || *volume < 0) return core::Failure{"成交量无效"};
    row.open = *open;
    row.high = *high;
    row.low = *low;
    row.close = *close;
    row.volume = *volume * layout.lots_per_volume_unit;
    return row;
}

}  // namespace importer
