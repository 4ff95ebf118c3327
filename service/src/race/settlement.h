#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Ranking and prizes of one race, from what the service holds: each player's recomputed return,
// the time the service saw the finish, the order of entry and the tickets paid.
namespace race {

// Shares of the distributable points by rank, in percent; more ranks than weights get nothing.
inline constexpr int kPrizeWeights[] = {40, 25, 15, 10, 10};
inline constexpr int kFeePercent = 10;

struct Entrant {
    std::string openid;
    bool bot = false;
    bool finished = false;     // quitters and long disconnects are not ("未完成")
    double rate = 0;           // percent, as the service recomputed it
    std::int64_t finish_ms = 0;  // from the start to the finish, as the service measured it
    std::int64_t entry_order = 0;  // lower entered earlier
    std::int64_t ticket = 0;       // points paid to enter
};

struct Placing {
    std::string openid;
    int rank = 0;  // 0: unranked
    std::int64_t reward = 0;
    std::int64_t refund = 0;
};

struct Settlement {
    std::int64_t pool = 0;
    std::int64_t fee = 0;
    std::int64_t shared = 0;  // pool − fee, all of it paid out to the ranked humans
    bool refunded = false;    // nobody finished: every ticket goes back
    std::vector<Placing> placings;  // in the entrants' order
};

// Finishers by return (higher first), then shorter finish time, then earlier entry.
bool ranks_before(const Entrant& a, const Entrant& b);

// Whole-point shares of `shared` for `winners` ranks: each floor(shared × weight / 100), and
// whatever rounding leaves over goes to rank 1.
std::vector<std::int64_t> prize_shares(std::int64_t shared, int winners);

Settlement settle(const std::vector<Entrant>& entrants);

}  // namespace race
