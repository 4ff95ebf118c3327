/*
 * Splits a multipart/form-data body into text fields and files. multipart_boundary takes the
 * boundary from the Content-Type and returns an empty string when it is unusable, which
 * parse_multipart refuses, so its result can be passed straight on. parse_multipart then walks
 * from delimiter to delimiter, has read_head read the headers of each part and copies the data
 * into the form. One bad part fails the whole form.
 */
#include "server/multipart.h"

#include <algorithm>
#include <optional>

namespace server {

namespace {

using core::Failure;

constexpr std::string_view kCrlf = "\r\n";
constexpr std::size_t kLongestBoundary = 70;

bool is_boundary_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

// The value of `name` among "; key=value" parameters; quoted values may escape with '\'.
std::optional<std::string> parameter(std::string_view text, std::string_view name) {
    // Everything before the first ';' is the header's main value and is skipped. The name must be
    // given in lower case, as only the key is lowered, and the first match wins.
    std::size_t at = 0;
    while (at < text.size()) {
        const auto semicolon = text.find(';', at);
        if (semicolon == std::string_view::npos) return std::nullopt;
        at = semicolon + 1;
        while (at < text.size() && text[at] == ' ') ++at;
        const auto equals = text.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        const bool match = core::ascii_lower(core::trim(text.substr(at, equals - at))) == name;
        at = equals + 1;
        std::string value;
        // Other parameters' quoted values are walked through as well, so that a ';' inside them
        // does not start a new parameter. The value "a\"b;c.txt" is read as a"b;c.txt.
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                char c = text[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < text.size()) c = text[at++];
                value += c;
            }
            // An unclosed quote ends the search even when it belongs to another parameter, since
            // nothing after it can be told apart.
            if (!closed) return std::nullopt;
        } else {
            const auto end = std::min(text.find(';', at), text.size());
            value = std::string(core::trim(text.substr(at, end - at)));
            at = end;
        }
        if (match) return value;
    }
    return std::nullopt;
}

struct PartHead {
    std::string name;
    std::optional<std::string> filename;
    std::string content_type;
};

core::Result<PartHead> read_head(std::string_view head) {
    PartHead part;
    bool has_disposition = false;
    while (!head.empty()) {
        // The last line has no line break, because the caller cuts the head before the blank line;
        // hence the limit to head.size() here and below, where removing more than is left would be
        // undefined.
        const auto end = std::min(head.find(kCrlf), head.size());
        const auto line = head.substr(0, end);
        head.remove_prefix(std::min(end + kCrlf.size(), head.size()));
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return Failure{"上传内容的格式不正确"};
        const auto header = core::ascii_lower(core::trim(line.substr(0, colon)));
        const auto value = core::trim(line.substr(colon + 1));
        if (header == "content-disposition") {
            if (core::ascii_lower(value.substr(0, value.find(';'))) != "form-data") {
                return Failure{"上传内容的格式不正确"};
            }
            auto name = parameter(value, "name");
            if (!name || name->empty()) return Failure{"上传内容缺少字段名"};
            part.name = std::move(*name);
            // The presence of a filename, even an empty one, is what makes the part a file in
            // parse_multipart.
            part.filename = parameter(value, "filename");
            has_disposition = true;
        } else if (header == "content-type") {
            part.content_type = std::string(value);
        }
    }
    // A part without this header has no field name to be stored under.
    if (!has_disposition) return Failure{"上传内容缺少字段名"};
    return part;
}

}  // namespace

std::string multipart_boundary(std::string_view content_type) {
    const auto type = core::ascii_lower(core::trim(content_type.substr(0, content_type.find(';'))));
    if (type != "multipart/form-data") return {};
    auto boundary = parameter(content_type, "boundary");
    // Beyond the length limit, a trailing space is refused, though a space inside the boundary is
    // accepted.
    if (!boundary || boundary->empty() || boundary->size() > kLongestBoundary ||
        boundary->back() == ' ') {
        return {};
    }
    for (char c : *boundary) {
        if (!is_boundary_char(c)) return {};
    }
    return *boundary;
}

core::Result<MultipartForm> parse_multipart(std::string_view boundary, std::string_view body,
                                            const MultipartLimits& limits) {
    if (boundary.empty()) return Failure{"上传内容的格式不正确"};
    const std::string delimiter = "--" + std::string(boundary);
    const std::string next_delimiter = std::string(kCrlf) + delimiter;
    // The first delimiter opens the body or follows a preamble line.
    std::size_t at = 0;
    if (!body.starts_with(delimiter)) {
        const auto first = body.find(next_delimiter);
        if (first == std::string_view::npos) return Failure{"上传内容的格式不正确"};
        // Skips the line break, so that the position is on the delimiter's first dash.
        at = first + kCrlf.size();
    }
    MultipartForm form;
    std::size_t parts = 0;
    while (true) {
        // On each round the position is at the start of a delimiter; the code above and the end of
        // the loop both see to that.
        at += delimiter.size();
        const auto after = body.substr(at);
        // Whatever follows the closing delimiter is ignored, and a form with no parts is accepted.
        if (after.starts_with("--")) return form;  // the closing delimiter
        if (!after.starts_with(kCrlf)) return Failure{"上传内容的格式不正确"};
        at += kCrlf.size();
        // With most_parts at 10, the tenth part is read and the eleventh fails.
        if (++parts > limits.most_parts) return Failure{"上传内容的部分过多"};

        const auto head_end = body.find("\r\n\r\n", at);
        if (head_end == std::string_view::npos || head_end - at > limits.largest_head) {
            return Failure{"上传内容的格式不正确"};
        }
        auto head = read_head(body.substr(at, head_end - at));
        if (!head) return Failure{head.error()};
        // Steps over the two line breaks just found, to the first byte of data.
        at = head_end + 4;

        // The line break before a delimiter belongs to the delimiter: with the boundary X,
        // "abc\r\n--X" holds the data "abc", and line breaks inside the data are kept. A body cut
        // off before its next delimiter fails here.
        const auto data_end = body.find(next_delimiter, at);
        if (data_end == std::string_view::npos) return Failure{"上传内容不完整"};
        const auto data = body.substr(at, data_end - at);
        at = data_end + kCrlf.size();

        // Files are not held to largest_field and may share a name, while a text field may appear
        // only once.
        if (head->filename) {
            form.files.push_back({std::move(head->name), std::move(*head->filename),
                                  std::move(head->content_type), std::string(data)});
            continue;
        }
        if (data.size() > limits.largest_field) return Failure{"上传的表单字段过长"};
        if (!form.fields.emplace(std::move(head->name), std::string(data)).second) {
            return Failure{"上传的表单字段重复"};
        }
    }
}

}  // namespace server
