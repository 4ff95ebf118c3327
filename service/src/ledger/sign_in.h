#pragma once

#include <cstdint>

#include "ledger/ledger.h"

// The daily sign-in: +10 once per calendar day in China time.
namespace ledger {

bool signed_in_on_day_of(Ledger& ledger, std::int64_t user_id, std::int64_t now);
// posted, or already_posted when the day's sign-in is there.
Outcome sign_in(Ledger& ledger, std::int64_t user_id, std::int64_t now);

}  // namespace ledger
