/*
 * Reads UTF-8 by hand and builds decoding, repair, trimming and character classes on it.
 * utf8_sequence checks the bytes at one position, and decode_at turns a sequence it accepted into
 * a code point. Callers step through a string by the returned length, or by `bad` when that length
 * is 0, so each step moves at least one byte. percent_decode passes its raw bytes through
 * to_valid_utf8 before returning them.
 */
#include "text.h"

#include <array>
#include <cstdint>

namespace shell {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at s[i], or 0 with `bad` set to the maximal subpart length.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
    // Goes through uint8_t because a plain char may be signed, which would make bytes from 0x80 up
    // compare as negative.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    bad = 1;
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // Narrows the second byte to rule out overlong forms; with 0xF0 below, the same is done
        // for four bytes.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        // Keeps the result at or below U+10FFFF.
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return 0;
        const std::uint8_t b = byte(i + k);
        // Only the second byte has a special range; later ones take any continuation byte.
        const std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
        // Counts the bytes accepted so far. In E2 82 41 the third byte fails with `bad` at 2, so
        // E2 82 is dropped as one unit and 41 is read afresh as "A".
        bad = k + 1;
    }
    return len;
}

// Needs a `len` from 1 to 4 that utf8_sequence returned for the same position, since nothing is
// checked again here. E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(s[i + k])); };
    switch (len) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_white_space(char32_t c) {
    // The Unicode White_Space property.
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A)) return true;
    constexpr std::array<char32_t, 9> others = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                 0x2029, 0x202F, 0x205F, 0x3000};
    for (char32_t o : others)
        if (c == o) return true;
    return false;
}

struct Range {
    char32_t first, last;
};

// The Cf characters of Unicode 15.
constexpr Range kFormat[] = {{0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},
                             {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},
                             {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},
                             {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
                             {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
                             {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
                             {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};

}  // namespace

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool is_format(char32_t c) {
    for (const Range& r : kFormat)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

void for_each_char(std::string_view valid_utf8,
                   const std::function<void(char32_t, std::string_view)>& visit) {
    for (std::size_t i = 0; i < valid_utf8.size();) {
        std::size_t bad = 1;
        const std::size_t len = utf8_sequence(valid_utf8, i, bad);
        // `bad` is at least 1, so the loop ends on broken input too; `visit` is not called for the
        // skipped bytes.
        if (len == 0) {  // not valid after all: skip the ill-formed part
            i += bad;
            continue;
        }
        visit(decode_at(valid_utf8, i, len), valid_utf8.substr(i, len));
        i += len;
    }
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 1;
        const std::size_t len = utf8_sequence(bytes, i, bad);
        if (len == 0) {
            // One U+FFFD for each ill-formed part: E2 82 41 becomes U+FFFD followed by "A". It is
            // three bytes long, so the result can outgrow the reserved size.
            out += kReplacement;
            i += bad;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text. "%4" at the end or "%zz" fails the tests and its
        // "%" is kept as an ordinary character.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(c == '+' ? ' ' : c);
    }
    // Repair waits until all escapes are bytes, because one character may be spread over several:
    // "%E2%82%AC" is valid only as a whole.
    return to_valid_utf8(bytes);
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    // Text made only of white space is used up here, which leaves the second loop nothing to do
    // and the result empty.
    while (begin < end) {
        std::size_t bad = 1;
        const std::size_t len = utf8_sequence(text, begin, bad);
        if (len == 0 || !is_white_space(decode_at(text, begin, len))) break;
        begin += len;
    }
    while (end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t bad = 1;
        const std::size_t len = utf8_sequence(text, start, bad);
        // The length must reach exactly to `end`; this also stops at ill-formed bytes, where `len`
        // is 0. For "a" followed by U+3000, `start` steps back from 3 to 1, `len` is 3 and `end`
        // becomes 1.
        if (len != end - start || !is_white_space(decode_at(text, start, len))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Changes only A to Z, whatever the locale; bytes of longer UTF-8 sequences stay as they are.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace shell
