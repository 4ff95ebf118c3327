/*
 * Turns the facts about a binding request into one verdict; the first test that applies decides.
 */
#include "ledger/point_rules.h"

namespace ledger {

BindVerdict judge_binding(const BindFacts& facts) {
    if (!facts.inviter) return BindVerdict::unknown_code;
    if (*facts.inviter == facts.invitee) return BindVerdict::own_code;
    // Comes before the old-user test, so a bound invitee who has since trained still hears
    // already_bound.
    if (facts.current_inviter) {
        return *facts.current_inviter == *facts.inviter ? BindVerdict::already_bound
                                                        : BindVerdict::bound_elsewhere;
    }
    if (facts.has_trained || facts.has_points) return BindVerdict::old_user;
    return BindVerdict::bound;
}

}  // namespace ledger
