/*
 * Combines stored name periods with a new batch by cutting away the stored dates the batch covers,
 * adding the batch, sorting by first date and joining equal names.
 */
#include "store/name_periods.h"

#include <algorithm>

#include "core/dates.h"

namespace store {

std::vector<NamePeriod> merge_name_periods(const std::vector<NamePeriod>& stored,
                                           const std::vector<NamePeriod>& incoming, int first_date,
                                           int last_date) {
    std::vector<NamePeriod> pieces;
    // Counting dates as days, a stored period 1 to 10 with a batch span of 4 to 6 leaves two
    // pieces, 1 to 3 and 7 to 10. A period wholly inside the span leaves nothing.
    for (const auto& period : stored) {
        if (period.first_date < first_date) {
            pieces.push_back({period.first_date,
                              std::min(period.last_date, core::add_days(first_date, -1)),
                              period.name});
        }
        if (period.last_date > last_date) {
            pieces.push_back({std::max(period.first_date, core::add_days(last_date, 1)),
                              period.last_date, period.name});
        }
    }
    pieces.insert(pieces.end(), incoming.begin(), incoming.end());
    std::sort(pieces.begin(), pieces.end(),
              [](const NamePeriod& a, const NamePeriod& b) { return a.first_date < b.first_date; });
    std::vector<NamePeriod> merged;
    for (auto& piece : pieces) {
        // Joining goes by sorted order, not by touching dates: with an empty batch, those two
        // pieces become 1 to 10 again. max keeps the later end when pieces overlap.
        if (!merged.empty() && merged.back().name == piece.name) {
            merged.back().last_date = std::max(merged.back().last_date, piece.last_date);
        } else {
            merged.push_back(std::move(piece));
        }
    }
    return merged;
}

}  // namespace store
