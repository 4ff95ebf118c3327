/*
 * Keeps each user's streak per activity and the runs behind it. A change reads the current state,
 * passes it to the caller's decide function, then writes the streak, an optional ledger reward and
 * an optional run in one transaction, so they are saved together or not at all. Plain reads go
 * through the same read_on helper but give no session id.
 */
#include "ledger/ledger.h"
#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

constexpr const char* kReadStreak =
    "SELECT day, current, round, claimed FROM activity_streaks WHERE user_id = ? AND activity = ?";
// One row exists per user and activity; a later save overwrites its four state columns.
constexpr const char* kSaveStreak =
    "INSERT INTO activity_streaks (user_id, activity, day, current, round, claimed) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(user_id, activity) DO UPDATE SET day = excluded.day, "
    "current = excluded.current, round = excluded.round, claimed = excluded.claimed";
constexpr const char* kCountRuns =
    "SELECT COUNT(*) FROM activity_runs WHERE user_id = ? AND activity = ? AND day = ?";
constexpr const char* kSessionSeen =
    "SELECT 1 FROM activity_runs WHERE user_id = ? AND activity = ? AND session_id = ?";
constexpr const char* kInsertRun =
    "INSERT INTO activity_runs (user_id, activity, session_id, day, achieved) VALUES (?, ?, ?, ?, ?)";

using Read = ActivityStore::Read;

// Without a stored streak the state keeps its default values, so a first-time user needs no
// special case.
Read read_on(Connection& db, std::int64_t user_id, std::string_view activity, int day,
             std::string_view session_id) {
    Read read;
    {
        auto row = db.use(kReadStreak);
        row.bind(1, user_id).bind(2, activity);
        if (row.step()) {
            read.state.day = int(row.int64(0));
            read.state.current = int(row.int64(1));
            read.state.round = int(row.int64(2));
            read.state.claimed = row.int64(3) != 0;
        }
    }
    {
        // COUNT(*) yields one row even when nothing matches, so the step result needs no check.
        // With a stored state of day 10 and a question about day 11, runs_today is 0 whatever the
        // count says.
        auto row = db.use(kCountRuns);
        row.bind(1, user_id).bind(2, activity).bind(3, day);
        row.step();
        // Runs of another day are no part of a stored state of that day.
        read.state.runs_today = read.state.day == day ? int(row.int64(0)) : 0;
    }
    // Without a session id the lookup is skipped and session_seen keeps its default.
    if (!session_id.empty()) {
        auto row = db.use(kSessionSeen);
        row.bind(1, user_id).bind(2, activity).bind(3, session_id);
        read.session_seen = row.step();
    }
    return read;
}

class SqliteActivityStore final : public ActivityStore {
  public:
    explicit SqliteActivityStore(PoolPtr pool) : pool_(std::move(pool)) {}

    Read read(std::int64_t user_id, std::string_view activity, int day) override {
        auto db = pool_->acquire();
        return read_on(*db, user_id, activity, day, {});
    }

    // decide runs while the transaction is open, so its answer is based on the state that will be
    // overwritten. If it returns nothing, the method leaves without writing or committing.
    void change(std::int64_t user_id, std::string_view activity, int day,
                std::string_view session_id, const Decide& decide) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        const auto write = decide(read_on(*db, user_id, activity, day, session_id));
        if (!write) return;
        const auto& s = write->state;
        db->use(kSaveStreak)
            .bind(1, user_id)
            .bind(2, activity)
            .bind(3, s.day)
            .bind(4, s.current)
            .bind(5, s.round)
            .bind(6, std::int64_t(s.claimed))
            .run();
        // Posting on the same connection puts the reward inside this transaction. A reward that
        // was already posted counts as success; another outcome throws before the commit, so the
        // streak saved above is not kept either.
        if (write->reward) {
            const auto paid = ledger::Ledger::post_on(*db, {*write->reward});
            if (paid != ledger::Outcome::posted && paid != ledger::Outcome::already_posted)
                throw StoreError("activity reward refused by the ledger");
        }
        // This tests whether a run is present, not whether it succeeded: a present false is still
        // stored, as 0, and counts towards the day's runs.
        if (write->run_achieved) {
            db->use(kInsertRun)
                .bind(1, user_id)
                .bind(2, activity)
                .bind(3, session_id)
                .bind(4, day)
                .bind(5, std::int64_t(*write->run_achieved))
                .run();
        }
        transaction.commit();
    }

  private:
    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<ActivityStore> make_activity_store(PoolPtr pool) {
    return std::make_unique<SqliteActivityStore>(std::move(pool));
}

}  // namespace store::sqlite
