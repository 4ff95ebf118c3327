/*
 * Binds new users to the person who invited them and later pays both sides. Binding collects facts
 * from the database, lets judge_binding decide and writes a row only for a new binding. Settling
 * looks for an unsettled binding, then posts two rewards through the ledger and marks the row
 * settled in the same transaction, so payment and mark stand or fall together.
 */
#include "ledger/invites.h"

#include "ledger/ledger.h"
#include "store/sqlite/database.h"

namespace ledger {

namespace {

using store::sqlite::Connection;

constexpr const char* kUserOfCode = "SELECT id FROM users WHERE userid = ?";
constexpr const char* kInviterOf = "SELECT inviter_id FROM invites WHERE invitee_id = ?";
constexpr const char* kUnsettledInviterOf =
    "SELECT inviter_id FROM invites WHERE invitee_id = ? AND settled_at IS NULL";
constexpr const char* kHasTrained = "SELECT 1 FROM results WHERE user_id = ? LIMIT 1";
constexpr const char* kHasPoints = "SELECT 1 FROM point_entries WHERE user_id = ? LIMIT 1";
constexpr const char* kInsert =
    "INSERT INTO invites (invitee_id, inviter_id, channel, created_at) VALUES (?, ?, ?, ?)";
// Changes one row only if the binding is still unsettled and the invitee has a result; in every
// other case it changes none, which settle reads as a refusal.
constexpr const char* kMarkSettled =
    "UPDATE invites SET settled_at = ? WHERE invitee_id = ? AND settled_at IS NULL "
    "AND EXISTS (SELECT 1 FROM results WHERE user_id = invitee_id)";
// The invitee id breaks ties, so friends bound in the same second keep a stable order.
constexpr const char* kFriends =
    "SELECT users.nickname, invites.settled_at IS NOT NULL, invites.created_at FROM invites "
    "JOIN users ON users.id = invites.invitee_id WHERE invites.inviter_id = ? "
    "ORDER BY invites.created_at DESC, invites.invitee_id DESC";

std::optional<std::int64_t> optional_id(Connection& db, const char* sql, std::int64_t key) {
    auto row = db.use(sql);
    row.bind(1, key);
    if (!row.step()) return std::nullopt;
    return row.int64(0);
}

bool exists(Connection& db, const char* sql, std::int64_t user_id) {
    return db.use(sql).bind(1, user_id).step();
}

}  // namespace

Invites::Invites(std::shared_ptr<store::sqlite::ConnectionPool> pool) : pool_(std::move(pool)) {}

BindVerdict Invites::bind(std::int64_t invitee_id, std::string_view code, std::string_view channel,
                          std::int64_t now) {
    auto db = pool_->acquire();
    store::sqlite::Transaction transaction(*db);
    BindFacts facts;
    facts.invitee = invitee_id;
    {
        auto row = db->use(kUserOfCode);
        row.bind(1, code);
        if (row.step()) facts.inviter = row.int64(0);
    }
    // Read inside the transaction that also inserts, so the verdict and the write rest on the same
    // state.
    facts.current_inviter = optional_id(*db, kInviterOf, invitee_id);
    facts.has_trained = exists(*db, kHasTrained, invitee_id);
    facts.has_points = exists(*db, kHasPoints, invitee_id);
    const BindVerdict verdict = judge_binding(facts);
    // Every other verdict leaves without a commit, having written nothing.
    if (verdict == BindVerdict::bound) {
        db->use(kInsert)
            .bind(1, invitee_id)
            .bind(2, *facts.inviter)
            .bind(3, channel)
            .bind(4, now)
            .run();
        transaction.commit();
    }
    return verdict;
}

bool Invites::settle(std::int64_t invitee_id, std::int64_t now) {
    std::optional<std::int64_t> inviter;
    {
        // The block hands the connection back before Ledger::post acquires its own; otherwise one
        // call would need two connections from the pool at once.
        auto db = pool_->acquire();
        inviter = optional_id(*db, kUnsettledInviterOf, invitee_id);
    }
    if (!inviter) return false;
    // For invitee 42 the inviter's reference is invitee:42, one per friend, while the invitee's is
    // the constant invited, so a user can collect the invitee reward only once.
    const std::vector<NewEntry> rewards = {
        {*inviter, std::string(kEarned), kInviterReward, "邀请好友完成首训奖励",
         inviter_reward_reference(invitee_id), now},
        {invitee_id, std::string(kEarned), kInviteeReward, "受邀完成首训奖励",
         invitee_reward_reference(), now},
    };
    Ledger ledger(pool_);
    const Outcome outcome = ledger.post(rewards, [&](Connection& db) {
        db.use(kMarkSettled).bind(1, now).bind(2, invitee_id).run();
        // The earlier lookup is only a quick exit and does not test for training. This count
        // decides: zero changed rows makes the post declined and undoes both rewards.
        return db.changes() == 1;
    });
    return outcome == Outcome::posted;
}

InviteSummary Invites::summary(std::int64_t inviter_id) {
    auto db = pool_->acquire();
    auto rows = db->use(kFriends);
    rows.bind(1, inviter_id);
    InviteSummary summary;
    while (rows.step()) {
        summary.friends.push_back({rows.text(0), rows.int64(1) != 0, rows.int64(2)});
        ++summary.invited;
        if (summary.friends.back().settled) ++summary.settled;
    }
    return summary;
}

}  // namespace ledger
