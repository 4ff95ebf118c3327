#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace market {

// The stocks whose code, name or pinyin initials contain a text, ASCII letters matched without
// regard to case, in code order: what a LIKE '%text%' over the three columns finds, without
// reading every stock per query. Built once per universe.
class StockSearch {
  public:
    explicit StockSearch(std::vector<store::StockSummary> stocks);

    // The text must be valid UTF-8; the empty text finds every stock.
    std::vector<store::StockSummary> find(std::string_view text, std::size_t limit) const;

  private:
    struct Suffix {
        std::uint32_t offset;  // into text_
        std::uint32_t stock;   // index into stocks_
    };
    std::string_view suffix_text(const Suffix& suffix) const;

    std::vector<store::StockSummary> stocks_;  // in code order
    std::string text_;                         // each field lower-cased and ended by a '\0'
    std::vector<Suffix> suffixes_;             // every character's suffix of its field, sorted
};

}  // namespace market
