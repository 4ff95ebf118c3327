/*
 * Records the daily sign-in as a ledger entry whose reference is built from the China date of the
 * given time, the same reference the check looks up.
 */
#include "ledger/sign_in.h"

#include "core/dates.h"
#include "ledger/point_rules.h"

namespace ledger {

bool signed_in_on_day_of(Ledger& ledger, std::int64_t user_id, std::int64_t now) {
    return ledger.has_entry(user_id, sign_in_reference(core::china_date_of(now)));
}

Outcome sign_in(Ledger& ledger, std::int64_t user_id, std::int64_t now) {
    return ledger.post({user_id, std::string(kSign), kSignInPoints, "每日签到",
                        sign_in_reference(core::china_date_of(now)), now});
}

}  // namespace ledger
