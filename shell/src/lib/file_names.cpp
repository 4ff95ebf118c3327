/*
 * Turns suggested names and addresses into a single file name, and derives the save dialog's
 * filter from the result. An address is cut down to its last path segment and decoded before it
 * goes through the same cleaning as a suggested name.
 */
#include "file_names.h"

#include "text.h"

namespace shell {
namespace {

bool is_forbidden(char32_t c) {
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return true;
        default:
            return is_control(c);
    }
}

std::string_view trim_dots(std::string_view s) {
    while (!s.empty() && s.front() == '.') s.remove_prefix(1);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

std::size_t count_code_points(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string clean_file_name(std::string_view name) {
    // Invisible characters go, so that the name shown is the name written: U+202E before
    // "gpj.exe" shows it as "exe.jpg".
    std::string replaced;
    for_each_char(to_valid_utf8(name), [&](char32_t c, std::string_view bytes) {
        if (is_forbidden(c))
            replaced += '_';
        else if (!is_format(c))
            replaced += bytes;
    });
    // Removing dots can expose more white space, hence the second trim: " . a . " becomes ". a .",
    // then " a ", then "a".
    std::string cleaned(trim_white_space(trim_dots(trim_white_space(replaced))));
    return cleaned.empty() ? "download" : cleaned;
}

std::optional<FileFilter> save_filter_for(std::string_view cleaned_name) {
    const auto dot = cleaned_name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    // "archive.tar.GZ" yields the label "GZ 文件" and the pattern "gz".
    const std::string_view ext = cleaned_name.substr(dot + 1);
    const std::size_t length = count_code_points(ext);
    if (length < 1 || length > 8) return std::nullopt;
    return FileFilter{ascii_upper(ext) + " 文件", ascii_lower(ext)};
}

std::string download_file_name(std::string_view url) {
    std::string_view path = url;
    if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const auto slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
    }
    // The query goes before the split, so a slash inside it cannot be taken for a path separator:
    // "/a/b%20c.pdf?x=1/2" leaves "b%20c.pdf".
    path = path.substr(0, path.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto last = path.rfind('/');
    const std::string_view segment = last == std::string_view::npos ? path : path.substr(last + 1);
    if (segment.empty()) return "download";
    // Decoding comes after the split, so "a%2Fb" stays one segment and is cleaned to "a_b".
    return clean_file_name(percent_decode(segment));
}

}  // namespace shell
