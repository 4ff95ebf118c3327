/*
 * Turns a UTF-8 stock name into a string of search letters. The name is decoded one code point at
 * a time, and each is mapped to one character or to 0, which drops it. Ideographs go through a
 * short list of exceptions first and then through a table indexed by distance from the first
 * ideograph.
 */
#include "market/pinyin.h"

#include <cstdint>

namespace market {

namespace {

constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr char kInitials[] =
#include "market/pinyin_table.inc"
    ;
// The 2 takes off the string's closing NUL and the step from count to last index: three letters
// give a sizeof of 4 and a last offset of 2.
constexpr char32_t kLastIdeograph = kFirstIdeograph + sizeof(kInitials) - 2;

// Characters whose usual reading in company names differs from the dictionary's first one.
struct NameReading {
    char32_t character;
    char initial;
};
constexpr NameReading kNameReadings[] = {
    {U'长', 'c'},  // 长江, 长城
    {U'行', 'h'},  // 银行
    {U'重', 'c'},  // 重庆
    {U'藏', 'z'},  // 西藏
    {U'厦', 'x'},  // 厦门
    {U'晟', 's'},
};

// Decodes one UTF-8 sequence; invalid bytes come back as U+FFFD and are skipped by the caller.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra = (lead & 0xE0) == 0xC0   ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte. For 平 (E5 B9 B3) extra is 2, the mask is 0x0F, and
    // the code grows from 0x5 to 0x179 to 0x5E73.
    char32_t code = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed, so decoding resumes with it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return code;
}

char initial_of(char32_t code) {
    // Must come before the table lookup, which would otherwise answer with the dictionary reading.
    for (const auto& reading : kNameReadings) {
        if (reading.character == code) return reading.initial;
    }
    if (code >= kFirstIdeograph && code <= kLastIdeograph) {
        const char letter = kInitials[code - kFirstIdeograph];
        // A '-' in the table marks an ideograph without a letter.
        return letter == '-' ? 0 : letter;
    }
    if (code >= 0xFF21 && code <= 0xFF3A) return char('a' + (code - 0xFF21));  // full-width A-Z
    if (code >= 0xFF41 && code <= 0xFF5A) return char('a' + (code - 0xFF41));
    if (code >= 0xFF10 && code <= 0xFF19) return char('0' + (code - 0xFF10));
    if (code == 0xFF0A) return '*';
    if (code >= 'A' && code <= 'Z') return char(code - 'A' + 'a');
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == '*') {
        return char(code);
    }
    return 0;
}

}  // namespace

std::string pinyin_initials(std::string_view utf8_name) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8_name.size()) {
        if (const char letter = initial_of(next_code_point(utf8_name, i))) out += letter;
    }
    return out;
}

}  // namespace market
