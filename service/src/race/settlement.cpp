/*
 * Ranks a race's finishers and divides the ticket pool. settle sorts indexes into the entrants
 * with ranks_before, writes results to the placings at those same indexes, and takes the amounts
 * from prize_shares. Bots hold ranks, but prizes follow the order among humans alone.
 */
#include "race/settlement.h"

#include <algorithm>
#include <numeric>

namespace race {

bool ranks_before(const Entrant& a, const Entrant& b) {
    if (a.rate != b.rate) return a.rate > b.rate;
    if (a.finish_ms != b.finish_ms) return a.finish_ms < b.finish_ms;
    return a.entry_order < b.entry_order;
}

std::vector<std::int64_t> prize_shares(std::int64_t shared, int winners) {
    const int ranks = std::clamp(winners, 0, int(std::size(kPrizeWeights)));
    std::vector<std::int64_t> shares;
    for (int i = 0; i < ranks; ++i) shares.push_back(shared * kPrizeWeights[i] / 100);
    // The remainder includes the weights of ranks nobody filled. For 72 points and two winners the
    // floors are 28 and 18, and the 26 left over make the first share 54. With no winners there is
    // no first share to add to.
    if (!shares.empty())
        shares[0] += shared - std::accumulate(shares.begin(), shares.end(), std::int64_t{0});
    return shares;
}

Settlement settle(const std::vector<Entrant>& entrants) {
    Settlement result;
    result.placings.resize(entrants.size());
    std::vector<std::size_t> finishers;
    for (std::size_t i = 0; i < entrants.size(); ++i) {
        result.placings[i].openid = entrants[i].openid;
        result.pool += entrants[i].ticket;
        // A non-finisher keeps rank 0, yet the ticket still counts in the pool.
        if (entrants[i].finished) finishers.push_back(i);
    }
    std::stable_sort(finishers.begin(), finishers.end(), [&](std::size_t a, std::size_t b) {
        return ranks_before(entrants[a], entrants[b]);
    });
    std::vector<std::size_t> human_finishers;
    for (std::size_t place = 0; place < finishers.size(); ++place) {
        result.placings[finishers[place]].rank = int(place) + 1;
        if (!entrants[finishers[place]].bot) human_finishers.push_back(finishers[place]);
    }
    // Bots take no prize, so a race no human finished has nobody to pay: the tickets go back.
    if (human_finishers.empty()) {
        // Fee and shared stay 0 on this path, while pool still reports the tickets' sum.
        result.refunded = true;
        for (std::size_t i = 0; i < entrants.size(); ++i) result.placings[i].refund = entrants[i].ticket;
        return result;
    }
    result.fee = result.pool * kFeePercent / 100;
    result.shared = result.pool - result.fee;
    const auto shares = prize_shares(result.shared, int(human_finishers.size()));
    // Indexed by human order, not rank: behind a winning bot, the human at rank 2 gets the first
    // share.
    for (std::size_t i = 0; i < shares.size(); ++i) result.placings[human_finishers[i]].reward = shares[i];
    return result;
}

}  // namespace race
