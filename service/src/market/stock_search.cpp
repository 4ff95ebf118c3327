/*
 * Answers substring queries with a sorted list of suffixes. The constructor joins the lower-cased
 * fields of all stocks into one text and records a suffix for each character. A substring of a
 * field is a prefix of one of its suffixes, so find needs one binary search and a walk over
 * neighbouring entries.
 */
#include "market/stock_search.h"

#include <algorithm>
#include <bit>

#include "core/text.h"

namespace market {

namespace {

// Bytes of the form 10xxxxxx continue a character; a valid UTF-8 query cannot begin with one.
bool starts_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

StockSearch::StockSearch(std::vector<store::StockSummary> stocks) : stocks_(std::move(stocks)) {
    // Must precede the indexing, because suffixes refer to stocks by position and find relies on
    // that position for code order.
    std::sort(stocks_.begin(), stocks_.end(),
              [](const auto& a, const auto& b) { return a.ts_code < b.ts_code; });
    for (std::uint32_t i = 0; i < stocks_.size(); ++i) {
        for (const std::string* field :
             {&stocks_[i].ts_code, &stocks_[i].name, &stocks_[i].cnspell}) {
            const auto first = std::uint32_t(text_.size());
            text_ += core::ascii_lower(*field);
            for (auto at = first; at < text_.size(); ++at) {
                if (starts_a_character(text_[at])) suffixes_.push_back({at, i});
            }
            text_ += '\0';
        }
    }
    // Sorting waits until text_ is complete, since comparisons read up to each field's '\0'.
    std::sort(suffixes_.begin(), suffixes_.end(),
              [this](const Suffix& a, const Suffix& b) { return suffix_text(a) < suffix_text(b); });
}

std::string_view StockSearch::suffix_text(const Suffix& suffix) const {
    return std::string_view(text_.data() + suffix.offset);  // up to the field's '\0'
}

std::vector<store::StockSummary> StockSearch::find(std::string_view text, std::size_t limit) const {
    const std::string wanted = core::ascii_lower(text);
    auto match = std::lower_bound(
        suffixes_.begin(), suffixes_.end(), wanted,
        [this](const Suffix& suffix, const std::string& key) { return suffix_text(suffix) < key; });
    // Every suffix that starts with the text follows in one run; mark the stocks they belong to.
    std::vector<std::uint64_t> found((stocks_.size() + 63) / 64);
    for (; match != suffixes_.end() && suffix_text(*match).starts_with(wanted); ++match) {
        found[match->stock / 64] |= std::uint64_t(1) << (match->stock % 64);
    }
    std::vector<store::StockSummary> list;
    for (std::size_t word = 0; word < found.size() && list.size() < limit; ++word) {
        // Takes the lowest set bit and then clears it: 1010 in binary yields position 1, then 3.
        for (auto bits = found[word]; bits != 0 && list.size() < limit; bits &= bits - 1) {
            list.push_back(stocks_[word * 64 + std::size_t(std::countr_zero(bits))]);
        }
    }
    return list;
}

}  // namespace market
