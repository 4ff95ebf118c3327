#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/ledger.h"

// Tips between battle opponents: the giver pays the gift's points and the receiver gets them,
// both entries or neither. A bot receiver has no account, so a gift to a bot is paid and goes
// nowhere.
namespace ledger {

struct Gift {
    std::string_view type;  // "rose", "coffee", "rocket"
    std::string_view name;
    std::string_view icon;
    std::int64_t points;
};

std::optional<Gift> find_gift(std::string_view type);

// A gift id the caller may choose so that a retried call pays once: short, letters, digits,
// "-" and "_".
bool valid_gift_id(std::string_view id);

struct GiftOrder {
    std::int64_t giver = 0;
    std::string giver_nickname;
    std::optional<std::int64_t> receiver;  // none: a bot
    std::string receiver_nickname;
    Gift gift;
    std::string gift_id;
    std::int64_t time = 0;
};

// posted, already_posted (the same gift id again: nothing moves twice) or overdraft.
Outcome send_gift(Ledger& ledger, const GiftOrder& order);

}  // namespace ledger
