/*
 * Picks a Content-Type by a linear search for the lower-cased extension in a fixed table, with
 * unknown extensions served as plain bytes.
 */
#include "content_type.h"

#include <array>
#include <utility>

#include "text.h"

namespace shell {

std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
        {"js", "application/javascript; charset=utf-8"},
        {"mjs", "application/javascript; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"map", "application/json; charset=utf-8"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"pdf", "application/pdf"},
    }};
    const auto dot = path.rfind('.');
    // Without a dot the whole path is the key, so "js" matches but "static/js" does not. With one,
    // only the text after the last dot counts: "app.min.JS" gives "js", while "v1.2/readme" gives
    // "2/readme" and falls through to the default.
    const std::string ext = ascii_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
    if (ext == "txt") return "text/plain; charset=utf-8";
    for (const auto& [e, type] : kTypes)
        if (e == ext) return type;
    return "application/octet-stream";
}

}  // namespace shell
