/*
 * Keeps the price list of gifts and turns a gift order into ledger entries: a debit for the giver
 * and, when the order names a receiver, a credit of the same size. Both go to the ledger in one
 * post, whose outcome is the answer.
 */
#include "ledger/gifts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace ledger {

namespace {

constexpr std::array<Gift, 3> kGifts = {{
    {"rose", "玫瑰", "🌹", 10},
    {"coffee", "咖啡", "☕", 50},
    {"rocket", "火箭", "🚀", 200},
}};

constexpr std::size_t kLongestGiftId = 64;

}  // namespace

std::optional<Gift> find_gift(std::string_view type) {
    for (const auto& gift : kGifts) {
        if (gift.type == type) return gift;
    }
    return std::nullopt;
}

bool valid_gift_id(std::string_view id) {
    // The unsigned parameter keeps isalnum defined for the bytes of non-ASCII text. A colon is
    // refused, which matters because send_gift separates the parts of a reference with it.
    return !id.empty() && id.size() <= kLongestGiftId &&
           std::ranges::all_of(
               id, [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '_'; });
}

Outcome send_gift(Ledger& ledger, const GiftOrder& order) {
    const std::string name(order.gift.name);
    // The receiver's reference names the giver too, so two givers' ids never collide.
    std::vector<NewEntry> entries = {{order.giver, std::string(kGiftOut), -order.gift.points,
                                      "送给" + order.receiver_nickname + "的" + name,
                                      "gift:" + order.gift_id, order.time}};
    // Giver 7 with gift id a1 has gift:a1 on his own account and puts gift:7:a1 on the receiver's.
    if (order.receiver) {
        entries.push_back({*order.receiver, std::string(kGiftIn), order.gift.points,
                           "收到" + order.giver_nickname + "送的" + name,
                           "gift:" + std::to_string(order.giver) + ":" + order.gift_id,
                           order.time});
    }
    return ledger.post(entries);
}

}  // namespace ledger
