#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/point_rules.h"

namespace store::sqlite {
class ConnectionPool;
}

// Who invited whom, and the rewards paid through the ledger on the invitee's first training.
namespace ledger {

struct InvitedFriend {
    std::string nickname;
    bool settled = false;
    std::int64_t created_at = 0;  // unix seconds
};

struct InviteSummary {
    std::int64_t invited = 0;
    std::int64_t settled = 0;
    std::vector<InvitedFriend> friends;  // newest first
};

class Invites {
  public:
    explicit Invites(std::shared_ptr<store::sqlite::ConnectionPool> pool);

    // `code` is the inviter's userid. Judged and written in one transaction, so that of two
    // concurrent binds of one invitee only the first holds.
    BindVerdict bind(std::int64_t invitee_id, std::string_view code, std::string_view channel,
                     std::int64_t now);
    // Pays the inviter and the invitee once the invitee holds a training record; true when it
    // paid now.
    bool settle(std::int64_t invitee_id, std::int64_t now);
    InviteSummary summary(std::int64_t inviter_id);

  private:
    std::shared_ptr<store::sqlite::ConnectionPool> pool_;
};

}  // namespace ledger
