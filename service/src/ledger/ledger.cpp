/*
 * Writes point entries and derives every figure from them, with no stored balance to keep in step.
 * A post checks the whole batch first, for form, then for repeated references, then for cover, and
 * only then inserts. The post methods wrap post_on in a transaction of their own and run the
 * caller's change before the commit, while callers already inside a transaction use post_on
 * directly.
 */
#include "ledger/ledger.h"

#include <array>
#include <map>
#include <set>
#include <utility>

#include "store/sqlite/database.h"

namespace ledger {

namespace {

using store::sqlite::Connection;

constexpr const char* kHasReference =
    "SELECT 1 FROM point_entries WHERE user_id = ? AND reference = ? LIMIT 1";
constexpr const char* kBalance =
    "SELECT COALESCE(SUM(points), 0) FROM point_entries WHERE user_id = ?";
constexpr const char* kInsert =
    "INSERT INTO point_entries (user_id, type, points, description, reference, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kEntries =
    "SELECT type, points, description, reference, created_at FROM point_entries "
    "WHERE user_id = ? ORDER BY id DESC";
// MAX with two arguments works per row in SQLite, so entries of 50, -20 and -5 give 50 earned and
// 25 spent.
constexpr const char* kStats =
    "SELECT COALESCE(SUM(MAX(points, 0)), 0), COALESCE(SUM(MAX(-points, 0)), 0) "
    "FROM point_entries WHERE user_id = ?";

// A new entry type must be added here, or entry_problem refuses it, and to spends as well if its
// points are negative.
constexpr std::array<std::string_view, 6> kTypes = {kSign,   kEarned,  kSpent,
                                                    kGiftIn, kGiftOut, kVideo};

bool spends(std::string_view type) { return type == kSpent || type == kGiftOut; }

bool has_reference(Connection& db, std::int64_t user_id, std::string_view reference) {
    return db.use(kHasReference).bind(1, user_id).bind(2, reference).step();
}

}  // namespace

std::optional<std::string> entry_problem(const NewEntry& entry) {
    bool known = false;
    for (auto type : kTypes) known = known || type == entry.type;
    if (!known) return "未知的积分类型";
    if (entry.points == 0 || entry.points > kMaxPoints || entry.points < -kMaxPoints)
        return "积分数额无效";
    // The sign must agree with the type: spent with -50 passes, while spent with 50 or sign with
    // -10 is refused.
    if ((entry.points < 0) != spends(entry.type)) return "积分数额与类型不符";
    if (entry.reference.empty()) return "缺少积分记录的来源";
    return std::nullopt;
}

Ledger::Ledger(std::shared_ptr<store::sqlite::ConnectionPool> pool) : pool_(std::move(pool)) {}

Outcome Ledger::post_on(Connection& db, const std::vector<NewEntry>& entries) {
    std::map<std::int64_t, std::int64_t> net;  // per user: this post's sum of points
    std::set<std::int64_t> spenders;
    // The views point into the caller's entries, which outlive this set. The same reference may
    // appear twice in one batch as long as the users differ.
    std::set<std::pair<std::int64_t, std::string_view>> references;
    for (const auto& entry : entries) {
        if (entry_problem(entry)) return Outcome::invalid;
        if (!references.insert({entry.user_id, entry.reference}).second) return Outcome::invalid;
        net[entry.user_id] += entry.points;
        if (entry.points < 0) spenders.insert(entry.user_id);
    }
    for (const auto& entry : entries) {
        // Repeats are looked for before cover, so retrying a paid call answers already_posted even
        // if the balance has since dropped too low to pay again. One known reference stops the
        // whole batch.
        if (has_reference(db, entry.user_id, entry.reference)) return Outcome::already_posted;
    }
    for (const auto user_id : spenders) {
        // Income in the same batch counts towards cover: with a balance of 30, entries of 50 and
        // -60 net -10 and leave 20, so they pass. Users who only receive are not checked.
        if (balance_on(db, user_id) + net[user_id] < 0) return Outcome::overdraft;
    }
    for (const auto& entry : entries) {
        db.use(kInsert)
            .bind(1, entry.user_id)
            .bind(2, entry.type)
            .bind(3, entry.points)
            .bind(4, entry.description)
            .bind(5, entry.reference)
            .bind(6, entry.time)
            .run();
    }
    return Outcome::posted;
}

Outcome Ledger::post(const std::vector<NewEntry>& entries, const Change& change) {
    auto db = pool_->acquire();
    store::sqlite::Transaction transaction(*db);
    const Outcome outcome = post_on(*db, entries);
    if (outcome != Outcome::posted) return outcome;
    // The change runs after the inserts and sees them. Returning here skips the commit, so the
    // entries go as well.
    if (change && !change(*db)) return Outcome::declined;
    transaction.commit();
    return Outcome::posted;
}

Outcome Ledger::post(const NewEntry& entry, const Change& change) {
    return post(std::vector<NewEntry>{entry}, change);
}

std::int64_t Ledger::balance_on(Connection& db, std::int64_t user_id) {
    auto row = db.use(kBalance);
    // An aggregate without GROUP BY yields exactly one row, and COALESCE makes it 0 for a user
    // with no entries.
    row.bind(1, user_id).step();
    return row.int64(0);
}

std::int64_t Ledger::balance(std::int64_t user_id) {
    auto db = pool_->acquire();
    return balance_on(*db, user_id);
}

bool Ledger::has_entry(std::int64_t user_id, std::string_view reference) {
    auto db = pool_->acquire();
    return has_reference(*db, user_id, reference);
}

std::vector<Entry> Ledger::entries(std::int64_t user_id) {
    auto db = pool_->acquire();
    auto rows = db->use(kEntries);
    rows.bind(1, user_id);
    std::vector<Entry> list;
    while (rows.step())
        list.push_back({rows.text(0), rows.int64(1), rows.text(2), rows.text(3), rows.int64(4)});
    return list;
}

Stats Ledger::stats(std::int64_t user_id) {
    auto db = pool_->acquire();
    auto row = db->use(kStats);
    row.bind(1, user_id).step();
    return {row.int64(0), row.int64(1)};
}

}  // namespace ledger
