#include "handlers/bar_rows.h"

#include <charconv>
#include <cmath>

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

void append_date(std::string& text, int ymd) {
    char digits[8];
    for (int i = 7; i >= 0; --i, ymd /= 10) digits[i] = char('0' + ymd % 10);
    text.append(digits, 8);
}

}  // namespace

std::string price_text(std::int64_t thousandths) {
    // Written by hand: this runs for every price of every bar answered.
    std::string text;
    if (thousandths < 0) {
        text += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, thousandths / 1000).ptr;
    text.append(digits, end);
    const int fraction = int(thousandths % 1000);
    text += '.';
    text += char('0' + fraction / 100);
    text += char('0' + fraction / 10 % 10);
    if (fraction % 10 != 0) text += char('0' + fraction % 10);
    return text;
}

std::string bar_rows_json(std::string_view ts_code, const std::vector<store::DailyBar>& bars) {
    std::string text = "[";
    text.reserve(bars.size() * 72 + 2);
    const std::string code = "[\"" + std::string(ts_code) + "\",\"";
    for (const auto& bar : bars) {
        if (text.size() > 1) text += ',';
        text += code;
        append_date(text, bar.date);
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
