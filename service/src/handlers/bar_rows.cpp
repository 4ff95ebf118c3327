#include "handlers/bar_rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/dates.h"

namespace handlers {

namespace {

std::string volume_text(double volume) {
    char text[32];
    if (volume == std::floor(volume) && std::abs(volume) < 1e15) {
        return std::to_string(static_cast<long long>(volume));
    }
    const auto [end, error] = std::to_chars(text, text + sizeof text, volume);
    return error == std::errc() ? std::string(text, end) : "0";
}

}  // namespace

std::string price_text(std::int64_t thousandths) {
    char text[32];
    const bool negative = thousandths < 0;
    const std::int64_t value = negative ? -thousandths : thousandths;
    if (value % 10 == 0) {
        std::snprintf(text, sizeof text, "%s%lld.%02lld", negative ? "-" : "", (long long)(value / 1000),
                      (long long)(value % 1000 / 10));
    } else {
        std::snprintf(text, sizeof text, "%s%lld.%03lld", negative ? "-" : "", (long long)(value / 1000),
                      (long long)(value % 1000));
    }
    return text;
}

std::string bar_rows_json(std::string_view ts_code, const std::vector<store::DailyBar>& bars) {
    std::string text = "[";
    text.reserve(bars.size() * 72 + 2);
    const std::string code = "[\"" + std::string(ts_code) + "\",\"";
    for (const auto& bar : bars) {
        if (text.size() > 1) text += ',';
        text += code;
        text += core::format_compact(bar.date);
        text += "\",";
        text += price_text(bar.open);
        text += ',';
        text += price_text(bar.high);
        text += ',';
        text += price_text(bar.low);
        text += ',';
        text += price_text(bar.close);
        text += ',';
        text += volume_text(bar.volume);
        text += ']';
    }
    text += ']';
    return text;
}

}  // namespace handlers
