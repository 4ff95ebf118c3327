/*
 * Cuts CSV text in two steps: csv_lines yields numbered lines, and split_csv_line breaks one line
 * into trimmed fields. The lines are views into the caller's content, which must outlive them,
 * while the fields are copies.
 */
#include "importer/csv.h"

#include "core/text.h"

namespace importer {

std::vector<std::string> split_csv_line(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the closing one: "a""b" reads as a"b.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back(core::trim(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so even an empty line yields one field.
    fields.emplace_back(core::trim(field));
    return fields;
}

std::vector<NumberedLine> csv_lines(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    std::vector<NumberedLine> lines;
    int number = 0;
    while (!content.empty()) {
        const auto end = content.find('\n');
        // A final newline adds no extra empty line.
        lines.push_back({++number, content.substr(0, end)});
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace importer
