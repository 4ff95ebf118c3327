/*
 * Decides which stock codes are accepted, cleans up stock names and computes daily price limits.
 * board_of is the gate for codes: normalize_ts_code and is_supported_code both rely on it, and
 * limit_rate uses it to recognise ChiNext. The name functions first run clean_name, so that
 * full-width letters and stray spaces cannot hide a mark, and then compare plain ASCII prefixes.
 * Prices are integers in thousandths of a yuan and pass through double only for the multiplication
 * and rounding.
 */
#include "market/stock_rules.h"

#include <cmath>

#include "core/text.h"

namespace market {

namespace {

constexpr int kChiNextWideLimitFrom = 20200824;

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

// A one-day mark is followed by the name proper, never by more Latin letters.
bool followed_by_name(std::string_view rest) {
    return !rest.empty() && (static_cast<unsigned char>(rest[0]) >= 0x80 || rest[0] == '*' ||
                             starts_with(rest, "ST") || starts_with(rest, "S*ST"));
}

// Removes at most one mark and returns a view into the caller's text, which must outlive it.
// "XDST国华" gives "ST国华".
std::string_view without_ex_marks(std::string_view name) {
    for (std::string_view mark : {"XD", "XR", "DR"}) {
        if (starts_with(name, mark) && followed_by_name(name.substr(2))) {
            return name.substr(2);
        }
    }
    return name;
}

}  // namespace

std::optional<std::string> board_of(std::string_view ts_code) {
    // The size test comes first because the index and the substr calls below depend on it.
    if (ts_code.size() != 9 || ts_code[6] != '.' || !all_digits(ts_code.substr(0, 6))) {
        return std::nullopt;
    }
    const std::string_view prefix = ts_code.substr(0, 3);
    const std::string_view exchange = ts_code.substr(7);
    if (exchange == "SZ") {
        if (prefix == "000" || prefix == "001" || prefix == "002" || prefix == "003")
            return "SZ_main";
        if (prefix == "300" || prefix == "301") return "ChiNext";
    } else if (exchange == "SH") {
        if (prefix == "600" || prefix == "601" || prefix == "603" || prefix == "605")
            return "SH_main";
    }
    return std::nullopt;
}

bool is_supported_code(std::string_view ts_code) { return board_of(ts_code).has_value(); }

std::optional<std::string> normalize_ts_code(std::string_view text) {
    const std::string upper = core::ascii_upper(core::trim(text));
    std::string code;
    // Eight characters can only be the prefix form, as the suffix form has nine. Whatever is
    // assembled here still has to pass is_supported_code.
    if (upper.size() == 8 && (starts_with(upper, "SZ") || starts_with(upper, "SH"))) {
        code = upper.substr(2) + "." + upper.substr(0, 2);
    } else {
        code = upper;
    }
    if (!is_supported_code(code)) return std::nullopt;
    return code;
}

std::string clean_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = name[i];
        // Full-width forms U+FF01..U+FF5E are EF BC 81..EF BD 9E; U+3000 is E3 80 80.
        if (c == 0xEF && i + 2 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) == 0xBC ||
             static_cast<unsigned char>(name[i + 1]) == 0xBD)) {
            // Rebuilds the low bits of the code point from the last two bytes. Ａ is EF BC A1,
            // which gives 0x21 and, with 0x20 added, 'A'; ａ is EF BD 81, which gives 0x41 and then
            // 'a'.
            const int code = ((static_cast<unsigned char>(name[i + 1]) & 0x03) << 6) |
                             (static_cast<unsigned char>(name[i + 2]) & 0x3F);
            const int plain = 0x20 + code;  // U+FF01 is '!'
            // Code points outside the printable ASCII range fall through and are copied unchanged,
            // byte by byte.
            if (plain > 0x20 && plain < 0x7F) {
                out += char(plain);
                i += 3;
                continue;
            }
        }
        if (c == 0xE3 && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x80 &&
            static_cast<unsigned char>(name[i + 2]) == 0x80) {
            i += 3;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        out += char(c);
        ++i;
    }
    return out;
}

std::string display_name(std::string_view day_name) {
    const std::string clean = clean_name(day_name);
    // This view points into clean, so the result is copied into a new string before clean goes
    // away.
    std::string_view name = without_ex_marks(clean);
    for (std::string_view mark : {"N", "C"}) {
        // The mark goes only when a non-ASCII byte follows, which keeps Latin names whole. After
        // one mark is removed the name starts with such a byte, so the other cannot match as well.
        if (starts_with(name, mark) && name.size() > 1 &&
            static_cast<unsigned char>(name[1]) >= 0x80) {
            name = name.substr(1);
        }
    }
    return std::string(name);
}

bool is_st_name(std::string_view name) {
    const std::string clean = clean_name(name);
    const std::string_view rest = without_ex_marks(clean);
    for (std::string_view mark : {"ST", "*ST", "S*ST", "SST"}) {
        // "ST" must be the whole prefix: a Latin word such as "STAR" is part of a name.
        if (starts_with(rest, mark)) {
            // A name that ends right after the mark yields '\0' here and counts as ST.
            const char next = rest.size() > mark.size() ? rest[mark.size()] : '\0';
            if (!((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'))) return true;
        }
    }
    return false;
}

double limit_rate(std::string_view ts_code, bool st, int date) {
    const bool chinext = board_of(ts_code) == std::optional<std::string>("ChiNext");
    // Tested before st, so from that date an ST stock on ChiNext also gets 20 %. Earlier dates and
    // unknown codes fall through to 5 % or 10 %.
    if (chinext && date >= kChiNextWideLimitFrom) return 0.20;
    return st ? 0.05 : 0.10;
}

namespace {
// Half a fen rounds up; the small nudge keeps 11.055 from reading as 11.05499.
std::int64_t round_to_fen(double thousandths) {
    // Dividing by 10 turns thousandths into fen, and the final factor turns whole fen back, so the
    // result is a multiple of 10.
    return std::int64_t(std::floor(thousandths / 10.0 + 0.5 + 1e-7)) * 10;
}
}  // namespace

// A close of 10050 at 10 % gives 11055, or 1105.5 fen, which rounds up to 11060.
std::int64_t limit_up_price(std::int64_t previous_close, double rate) {
    return round_to_fen(double(previous_close) * (1 + rate));
}

// Halves round up here too, towards the previous close: 10050 at 10 % gives 9045 and then 9050.
std::int64_t limit_down_price(std::int64_t previous_close, double rate) {
    return round_to_fen(double(previous_close) * (1 - rate));
}

}  // namespace market
