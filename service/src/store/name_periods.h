#pragma once

#include <vector>

#include "store/records.h"

namespace store {

// Merges the names a new batch brings for the dates first_date..last_date into the stored
// periods: the batch wins inside its span, stored periods keep the dates outside it, and
// neighbouring periods of one name become one.
std::vector<NamePeriod> merge_name_periods(const std::vector<NamePeriod>& stored,
                                           const std::vector<NamePeriod>& incoming, int first_date,
                                           int last_date);

}  // namespace store
