/*
 * Writes daily bars as the text of one JSON array, appending every piece to a single string
 * instead of building a JSON tree. Rows keep the order of the bars given, and an empty list gives
 * "[]".
 */
#include "handlers/bar_rows.h"

#include <charconv>

namespace handlers {

namespace {

void append_integer(std::string& text, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Digits are filled from the last to the first, so the text is always eight characters wide, with
// leading zeros if needed.
void append_date(std::string& text, int ymd) {
    char digits[8];
    for (int i = 7; i >= 0; --i, ymd /= 10) digits[i] = char('0' + ymd % 10);
    text.append(digits, 8);
}

// Written by hand from whole numbers: this runs for every price of every bar answered, and a
// double would bring its binary noise into the text.
void append_price(std::string& text, std::int64_t thousandths) {
    // The sign comes off first, so halves round away from zero on both sides: 9395 gives 9.40 and
    // -9395 gives -9.40.
    if (thousandths < 0) {
        text += '-';
        thousandths = -thousandths;
    }
    const std::int64_t fen = (thousandths + 5) / 10;
    append_integer(text, fen / 100);
    text += '.';
    text += char('0' + fen / 10 % 10);
    text += char('0' + fen % 10);
}

}  // namespace

std::string bar_rows_json(std::string_view ts_code, const std::vector<store::DailyBar>& bars) {
    std::string text = "[";
    text.reserve(bars.size() * 64 + 2);
    const std::string code = "[\"" + std::string(ts_code) + "\",\"";
    for (const auto& bar : bars) {
        // Longer than the opening bracket means a row is already there.
        if (text.size() > 1) text += ',';
        text += code;
        append_date(text, bar.date);
        text += "\",";
        append_price(text, bar.open);
        text += ',';
        append_price(text, bar.high);
        text += ',';
        append_price(text, bar.low);
        text += ',';
        append_price(text, bar.close);
        text += ',';
        append_integer(text, bar.volume);
        text += ']';
    }
    text += ']';
    return text;
}

}  // namespace handlers
