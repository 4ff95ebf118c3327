#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How many points each event earns, and the references that make each payment once only.
namespace ledger {

inline constexpr std::int64_t kSignInPoints = 10;
inline constexpr std::int64_t kInviterReward = 100;
inline constexpr std::int64_t kInviteeReward = 20;

// One sign-in per calendar day in China time.
inline std::string sign_in_reference(int china_date) {
    return "sign:" + std::to_string(china_date);
}
inline std::string inviter_reward_reference(std::int64_t invitee_id) {
    return "invitee:" + std::to_string(invitee_id);
}
inline std::string invitee_reward_reference() { return "invited"; }

// What a request to bind an invitee to an inviter comes to.
enum class BindVerdict {
    bound,            // a new binding
    already_bound,    // the same pair again: nothing changes
    bound_elsewhere,  // the invitee has another inviter, who came first
    own_code,
    unknown_code,
    old_user,  // the invitee has trained or holds points: not a new user
};

struct BindFacts {
    std::optional<std::int64_t> inviter;  // the user the code names
    std::int64_t invitee = 0;
    std::optional<std::int64_t> current_inviter;  // the invitee's inviter, if bound
    bool has_trained = false;
    bool has_points = false;
};

BindVerdict judge_binding(const BindFacts& facts);

}  // namespace ledger
