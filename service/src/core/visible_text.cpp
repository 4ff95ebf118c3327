/*
 * Normalises UTF-8 text to NFKC and judges whether a reader can see what it holds, using ICU's
 * character data. The two functions are independent: is_visible_text does not normalise, so a
 * caller who wants both must call nfkc first and check its result.
 */
#include "core/visible_text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace core {

namespace {

bool is_mark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

bool is_hidden(UChar32 c) {
    constexpr std::uint32_t kHidden = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK |
                                      U_GC_CO_MASK | U_GC_CS_MASK | U_GC_CN_MASK;
    // A non-breaking or full-width space counts as hidden here; nfkc turns those two into plain
    // spaces.
    return (U_GET_GC_MASK(c) & kHidden) != 0 || (u_charType(c) == U_SPACE_SEPARATOR && c != ' ');
}

}  // namespace

std::optional<std::string> nfkc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKCInstance(&status);
    if (U_FAILURE(status)) return std::nullopt;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    // This first call only measures, so running out of room is the expected outcome; malformed
    // UTF-8 is a different error and ends here.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    // ICU calls do nothing when handed a failed status, so the overflow must be cleared before the
    // real conversion.
    status = U_ZERO_ERROR;
    std::vector<UChar> wide(std::size_t(length) + 1);
    u_strFromUTF8(wide.data(), int32_t(wide.size()), &length, text.data(), int32_t(text.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    // NFKC may grow text, by at most a factor of 18 in UTF-16 units.
    std::vector<UChar> normal(std::size_t(length) * 18 + 1);
    const int32_t normal_length = unorm2_normalize(normalizer, wide.data(), length, normal.data(),
                                                   int32_t(normal.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units.
    std::string out(std::size_t(normal_length) * 3, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), int32_t(out.size()), &out_length, normal.data(), normal_length,
                &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(std::size_t(out_length));
    return out;
}

bool is_visible_text(std::string_view text) {
    bool shows = false;
    int32_t i = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    while (i < length) {
        UChar32 c = 0;
        // Taken before U8_NEXT, which moves i past the character and sets c negative for malformed
        // bytes.
        const bool first = i == 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || is_hidden(c)) return false;
        if (is_mark(c) && first) return false;
        // A letter sets shows, a space or a mark does not, so empty text and text of spaces alone
        // are refused.
        if (!is_mark(c) && c != ' ') shows = true;
    }
    return shows;
}

}  // namespace core
