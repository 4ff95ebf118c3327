/*
 * Reads one CSV file into per-stock data ready for the store. The header decides the layout, then
 * each later line is parsed, given a stock code from its own column or from the file name, and
 * collected under that code. Rows that fail are reported with their line number while the rest go
 * on. After the last line, each stock's rows are sorted by date and its name, spelling and name
 * periods are settled, with the known lookup filling in what the file lacks.
 */
#include "importer/csv_file.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "importer/csv.h"
#include "importer/layouts.h"
#include "market/pinyin.h"
#include "market/stock_rules.h"

namespace importer {

namespace {

// What the rows of one stock have brought so far. A stock list fills the last three fields, a bar
// layout fills bars and, where it has a name column, names.
struct StockRows {
    std::vector<store::DailyBar> bars;
    std::vector<std::pair<int, std::string>> names;  // date, the day's name
    std::string listed_name;
    std::string spell;
    std::string industry;
};

// The header is the first line, or the second where the first is a note of one field.
std::optional<std::pair<Layout, std::size_t>> find_header(const std::vector<NumberedLine>& lines) {
    for (std::size_t i = 0; i < std::min<std::size_t>(2, lines.size()); ++i) {
        const auto fields = split_csv_line(lines[i].text);
        if (auto layout = detect_layout(fields)) return std::pair{*layout, i};
        // Only a line of a single field can be a note. A first line with several fields and no
        // known layout ends the search.
        if (fields.size() > 1) break;
    }
    return std::nullopt;
}

// The file's code is used only when the row has none. A row whose own code is unsupported is
// refused rather than booked under the file's stock.
std::optional<std::string> code_of(const ParsedRow& row,
                                   const std::optional<std::string>& file_code) {
    if (row.code_text.empty()) return file_code;
    if (auto code = market::normalize_ts_code(row.code_text)) return code;
    // A bare six-digit code: the exchange follows from the first digit.
    if (row.code_text.size() == 6) {
        // For example 600036 becomes 600036.SH and 000001 becomes 000001.SZ. The normalizer still
        // has the last word on the result.
        return market::normalize_ts_code(row.code_text + (row.code_text[0] == '6' ? ".SH" : ".SZ"));
    }
    return std::nullopt;
}

// Merges neighbouring days with the same cleaned name into one period. Sorting first is what makes
// them neighbours. Days named A, A, B, A give three periods, because a name that returns later
// starts a new one.
std::vector<store::NamePeriod> name_periods(std::vector<std::pair<int, std::string>> names) {
    std::sort(names.begin(), names.end());
    std::vector<store::NamePeriod> periods;
    for (auto& [date, name] : names) {
        std::string clean = market::clean_name(name);
        if (!periods.empty() && periods.back().name == clean) {
            periods.back().last_date = date;
        } else {
            periods.push_back({date, date, std::move(clean)});
        }
    }
    return periods;
}

// The name is taken from the first source that has one: the stock list, the latest dated name in
// the file, the stored entry, then the six digits of the code.
store::StockData stock_data(const std::string& code, StockRows rows, const KnownStock& known) {
    store::StockData data;
    std::sort(rows.bars.begin(), rows.bars.end(),
              [](const store::DailyBar& a, const store::DailyBar& b) { return a.date < b.date; });
    data.names = name_periods(std::move(rows.names));
    std::string name = rows.listed_name;
    if (name.empty() && !data.names.empty()) name = market::display_name(data.names.back().name);
    std::string spell = core::ascii_lower(rows.spell);
    const auto stored = known(code);
    if (name.empty()) name = stored ? stored->name : code.substr(0, 6);
    // The stored spelling is kept only while the name is unchanged; for a new name it would be out
    // of date, so initials are made afresh.
    if (spell.empty())
        spell = stored && stored->name == name ? stored->cnspell : market::pinyin_initials(name);
    data.stock = {code, market::clean_name(name), spell, *market::board_of(code), {}, "import"};
    // The industry is the stock's theme: a fact of the listing, unlike a guessed concept.
    data.stock.theme = std::move(rows.industry);
    data.bars = std::move(rows.bars);
    return data;
}

}  // namespace

std::optional<std::string> code_from_file_name(std::string_view file_name) {
    const auto slash = file_name.find_last_of('/');
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    if (file_name.ends_with(".csv") || file_name.ends_with(".CSV")) file_name.remove_suffix(4);
    if (auto code = market::normalize_ts_code(file_name)) return code;
    if (file_name.size() == 6) {
        return market::normalize_ts_code(std::string(file_name) +
                                         (file_name[0] == '6' ? ".SH" : ".SZ"));
    }
    return std::nullopt;
}

core::Result<FileContent> read_csv_file(std::string_view content, std::string_view file_name,
                                        int latest_date, const KnownStock& known) {
    const auto lines = csv_lines(content);
    // This is also true when there are no lines at all, so a zero-length file gets the same
    // answer.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const NumberedLine& line) { return core::trim(line.text).empty(); })) {
        return core::Failure{"文件为空"};
    }
    const auto header = find_header(lines);
    if (!header) return core::Failure{"无法识别的表头（支持 tushare、akshare 与日线报表格式）"};
    const auto& [layout, header_index] = *header;
    const auto file_code = code_from_file_name(file_name);
    // Without a code column every row depends on the file name, so the file is refused here once
    // instead of row by row.
    if (layout.code < 0 && !file_code) return core::Failure{"无法从文件名确定股票代码"};

    FileContent result;
    std::map<std::string, StockRows> stocks;
    std::map<std::string, std::map<int, int>> seen_dates;  // code → date → line
    for (std::size_t i = header_index + 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Blank lines count neither as good nor as bad.
        if (core::trim(line.text).empty()) continue;
        auto row = parse_row(layout, split_csv_line(line.text), latest_date);
        if (!row) {
            result.bad_rows.push_back({line.number, row.error()});
            continue;
        }
        const auto code = code_of(*row, file_code);
        if (!code) {
            result.bad_rows.push_back({line.number, "不支持的股票代码: " + row->code_text});
            continue;
        }
        // The entry is made only after the row has parsed and has a code, so a file's bad rows
        // never create a stock by themselves.
        auto& rows = stocks[*code];
        if (layout.kind == LayoutKind::stock_list) {
            // When a list repeats a code, the later row replaces the earlier one and both count as
            // good.
            rows.listed_name = row->name;
            rows.spell = row->spell;
            rows.industry = row->industry;
            ++result.good_rows;
            continue;
        }
        const auto [it, fresh] = seen_dates[*code].emplace(row->date, line.number);
        if (!fresh) {
            result.bad_rows.push_back(
                {line.number, "交易日期重复（第 " + std::to_string(it->second) + " 行已有）"});
            continue;
        }
        rows.bars.push_back({row->date, row->open, row->high, row->low, row->close, row->volume});
        if (!row->name.empty()) rows.names.emplace_back(row->date, row->name);
        ++result.good_rows;
    }
    // The map hands the stocks over in code order, whatever their order in the file.
    for (auto& [code, rows] : stocks)
        result.stocks.push_back(stock_data(code, std::move(rows), known));
    return result;
}

}  // namespace importer
