#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store::sqlite {
class Connection;
class ConnectionPool;
}  // namespace store::sqlite

// The one place where points change. The balance is the sum of a user's entries; each entry
// carries a reference (the day of a sign-in, a settled invite, a race room...) that is unique per
// user, so a retried call never pays twice.
namespace ledger {

// Entry types as the points history shows them.
inline constexpr std::string_view kSign = "sign";
inline constexpr std::string_view kEarned = "earned";
inline constexpr std::string_view kSpent = "spent";
inline constexpr std::string_view kGiftIn = "gift_in";
inline constexpr std::string_view kGiftOut = "gift_out";
inline constexpr std::string_view kVideo = "video";

// No single movement of points is anywhere near this; larger amounts are mistakes.
inline constexpr std::int64_t kMaxPoints = 1'000'000;

struct NewEntry {
    std::int64_t user_id = 0;
    std::string type;         // one of the types above
    std::int64_t points = 0;  // positive earns, negative spends; "spent" and "gift_out" spend
    std::string description;
    std::string reference;  // unique per user
    std::int64_t time = 0;  // unix seconds
};

struct Entry {
    std::string type;
    std::int64_t points = 0;
    std::string description;
    std::string reference;
    std::int64_t time = 0;
};

struct Stats {
    std::int64_t total_earned = 0;
    std::int64_t total_spent = 0;  // a positive figure
};

enum class Outcome {
    posted,
    already_posted,  // some entry's reference was already there: nothing new was written
    overdraft,       // a spending entry would take a balance below zero
    declined,        // the change paid for said no
    invalid,         // an entry breaks the rules of entry_problem
};

// Why an entry cannot be written (unknown type, zero or huge points, sign not matching the
// type, empty reference), or nothing.
std::optional<std::string> entry_problem(const NewEntry& entry);

class Ledger {
  public:
    // Runs inside the ledger's transaction, on its connection, once the entries are known to be
    // new and covered; false (or a throw) undoes everything.
    using Change = std::function<bool(store::sqlite::Connection&)>;

    explicit Ledger(std::shared_ptr<store::sqlite::ConnectionPool> pool);

    // All entries and the change commit together, or nothing does.
    Outcome post(const std::vector<NewEntry>& entries, const Change& change = {});
    Outcome post(const NewEntry& entry, const Change& change = {});

    std::int64_t balance(std::int64_t user_id);
    bool has_entry(std::int64_t user_id, std::string_view reference);
    std::vector<Entry> entries(std::int64_t user_id);  // newest first
    Stats stats(std::int64_t user_id);

    // The same checks and writes inside a transaction the caller holds on this connection;
    // nothing is written unless the answer is posted.
    static Outcome post_on(store::sqlite::Connection& db, const std::vector<NewEntry>& entries);
    static std::int64_t balance_on(store::sqlite::Connection& db, std::int64_t user_id);

  private:
    std::shared_ptr<store::sqlite::ConnectionPool> pool_;
};

}  // namespace ledger
