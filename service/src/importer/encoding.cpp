/*
 * Returns valid UTF-8 untouched and otherwise converts from GB18030, checking the result again.
 */
#include "importer/encoding.h"

#include <iconv.h>

#include <memory>

#include "core/text.h"

namespace importer {

namespace {

// Lets a unique_ptr close the iconv handle on every return path.
struct IconvCloser {
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

}  // namespace

std::optional<std::string> as_utf8(std::string content) {
    if (core::is_valid_utf8(content)) return content;
    iconv_t raw = iconv_open("UTF-8", "GB18030");
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, IconvCloser> handle(raw);
    // Two GB18030 bytes become at most three in UTF-8, and four at most four, so doubling leaves
    // room and one iconv call suffices.
    std::string out(content.size() * 2 + 16, '\0');
    char* in_ptr = content.data();
    std::size_t in_left = content.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    if (iconv(raw, &in_ptr, &in_left, &out_ptr, &out_left) == std::size_t(-1)) return std::nullopt;
    out.resize(out.size() - out_left);
    if (!core::is_valid_utf8(out)) return std::nullopt;
    return out;
}

}  // namespace importer
