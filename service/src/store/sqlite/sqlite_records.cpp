/*
 * Keeps users' results and settings, the notices and the feedback in SQLite through three separate
 * stores. A user's results form a book ordered by date_key and then by position, a counter that
 * starts at 0 for each date; replace_book and append_result assign it and read_book sorts by it.
 * Result and settings records are stored and returned as text without being parsed. Only the two
 * calls that write a book open a Transaction, since the other writes are single statements.
 */
#include <ctime>
#include <map>

#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

constexpr const char* kDeleteBook = "DELETE FROM results WHERE user_id = ?";
constexpr const char* kInsertResult =
    "INSERT INTO results (user_id, date_key, position, session_id, record) VALUES (?, ?, ?, ?, ?)";
// Sorting on both columns gives back the order in which results were written within each date,
// whatever order the dates had in the book.
constexpr const char* kReadBook =
    "SELECT date_key, session_id, record FROM results WHERE user_id = ? "
    "ORDER BY date_key, position";
constexpr const char* kHasSession =
    "SELECT 1 FROM results WHERE user_id = ? AND session_id = ? LIMIT 1";
constexpr const char* kFindResult =
    "SELECT record FROM results WHERE user_id = ? AND session_id = ? LIMIT 1";
// A date without results has a null MAX, which COALESCE turns into 0; with positions 0 to 2 taken
// the next is 3.
constexpr const char* kNextPosition =
    "SELECT COALESCE(MAX(position) + 1, 0) FROM results WHERE user_id = ? AND date_key = ?";
constexpr const char* kCountUsers = "SELECT COUNT(*) FROM users";
constexpr const char* kCountResults = "SELECT COUNT(*) FROM results";
constexpr const char* kLoadSettings = "SELECT record FROM settings WHERE user_id = ?";
// One row per user: a later save overwrites the record and its time.
constexpr const char* kSaveSettings =
    "INSERT INTO settings (user_id, record, updated_at) VALUES (?, ?, ?) "
    "ON CONFLICT(user_id) DO UPDATE SET record = excluded.record, updated_at = excluded.updated_at";
constexpr const char* kListNotices =
    "SELECT id, title, summary, content, created_at, important FROM notices "
    "ORDER BY created_at, id";
constexpr const char* kAddNotice =
    "INSERT INTO notices (title, summary, content, created_at, important) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kRemoveNotice = "DELETE FROM notices WHERE id = ?";
constexpr const char* kAddFeedback =
    "INSERT INTO feedback (user_id, type, text, images, created_at) VALUES (?, ?, ?, ?, ?)";
// The inner join leaves out feedback whose user row doesn't exist. The columns stand in the order
// in which feedback_list fills Feedback.
constexpr const char* kListFeedback =
    "SELECT feedback.id, user_id, users.userid, type, text, images, feedback.created_at "
    "FROM feedback JOIN users ON users.id = feedback.user_id ORDER BY feedback.id";

// Meant for a bare COUNT(*), which yields one row even on an empty table, so the result of step
// needs no test.
std::int64_t count(Connection& db, const char* statement) {
    auto row = db.use(statement);
    row.step();
    return row.int64(0);
}

class SqliteRecordStore final : public RecordStore {
  public:
    explicit SqliteRecordStore(PoolPtr pool) : pool_(std::move(pool)) {}

    // Deletes the old book and writes the new one in one transaction, so a failure midway keeps
    // the old results. An empty book just clears them. Session ids aren't compared here, unlike in
    // append_result.
    void replace_book(std::int64_t user_id, const std::vector<StoredResult>& book) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        db->use(kDeleteBook).bind(1, user_id).run();
        // One counter per date, each starting at 0 because operator[] creates missing ones zeroed:
        // dates A, B, A get positions 0, 0, 1. The keys are views into book, which outlives the
        // map.
        std::map<std::string_view, std::int64_t> next_position;
        for (const auto& result : book) {
            insert(*db, user_id, result, next_position[result.date_key]++);
        }
        transaction.commit();
    }

    std::vector<StoredResult> read_book(std::int64_t user_id) override {
        auto db = pool_->acquire();
        auto rows = db->use(kReadBook);
        rows.bind(1, user_id);
        std::vector<StoredResult> book;
        while (rows.step()) book.push_back({rows.text(0), rows.text(1), rows.text(2)});
        return book;
    }

    // Returns false and writes nothing if the user already has a result with this session_id, so
    // sending the same one again adds no second row.
    bool append_result(std::int64_t user_id, const StoredResult& result) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        if (db->use(kHasSession).bind(1, user_id).bind(2, result.session_id).step()) return false;
        auto next = db->use(kNextPosition);
        next.bind(1, user_id).bind(2, result.date_key).step();
        const std::int64_t position = next.int64(0);
        insert(*db, user_id, result, position);
        transaction.commit();
        return true;
    }

    std::optional<std::string> find_result(std::int64_t user_id,
                                           std::string_view session_id) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindResult);
        row.bind(1, user_id).bind(2, session_id);
        if (!row.step()) return std::nullopt;
        return row.text(0);
    }

    CommunityFigures community_figures() override {
        auto db = pool_->acquire();
        return {count(*db, kCountUsers), count(*db, kCountResults)};
    }

  private:
    static void insert(Connection& db, std::int64_t user_id, const StoredResult& result,
                       std::int64_t position) {
        db.use(kInsertResult)
            .bind(1, user_id)
            .bind(2, result.date_key)
            .bind(3, position)
            .bind(4, result.session_id)
            .bind(5, result.record)
            .run();
    }

    PoolPtr pool_;
};

class SqliteSettingsStore final : public SettingsStore {
  public:
    explicit SqliteSettingsStore(PoolPtr pool) : pool_(std::move(pool)) {}

    std::optional<std::string> load_settings(std::int64_t user_id) override {
        auto db = pool_->acquire();
        auto row = db->use(kLoadSettings);
        row.bind(1, user_id);
        if (!row.step()) return std::nullopt;
        return row.text(0);
    }

    // The time is taken here from the system clock, whereas notices and feedback bring theirs from
    // the caller.
    void save_settings(std::int64_t user_id, std::string_view record) override {
        auto db = pool_->acquire();
        db->use(kSaveSettings)
            .bind(1, user_id)
            .bind(2, record)
            .bind(3, std::int64_t(std::time(nullptr)))
            .run();
    }

  private:
    PoolPtr pool_;
};

class SqliteContentStore final : public ContentStore {
  public:
    explicit SqliteContentStore(PoolPtr pool) : pool_(std::move(pool)) {}

    std::vector<Notice> notices() override {
        auto db = pool_->acquire();
        auto rows = db->use(kListNotices);
        std::vector<Notice> list;
        while (rows.step()) {
            // created_at is read as text for a notice, while feedback reads its own as an integer.
            list.push_back({rows.int64(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4),
                            rows.int64(5) != 0});
        }
        return list;
    }

    std::int64_t add_notice(const Notice& notice) override {
        auto db = pool_->acquire();
        db->use(kAddNotice)
            .bind(1, notice.title)
            .bind(2, notice.summary)
            .bind(3, notice.content)
            .bind(4, notice.created_at)
            .bind(5, std::int64_t(notice.important))
            .run();
        // The value belongs to this connection, which is still held, so an insert made through
        // another one can't change it.
        return sqlite3_last_insert_rowid(db->handle());
    }

    bool remove_notice(std::int64_t id) override {
        auto db = pool_->acquire();
        db->use(kRemoveNotice).bind(1, id).run();
        // False tells the caller that no notice had this id.
        return db->changes() > 0;
    }

    std::int64_t add_feedback(const Feedback& feedback) override {
        auto db = pool_->acquire();
        db->use(kAddFeedback)
            .bind(1, feedback.user_id)
            .bind(2, feedback.type)
            .bind(3, feedback.text)
            .bind(4, feedback.images_json)
            .bind(5, feedback.created_at)
            .run();
        return sqlite3_last_insert_rowid(db->handle());
    }

    std::vector<Feedback> feedback_list() override {
        auto db = pool_->acquire();
        auto rows = db->use(kListFeedback);
        std::vector<Feedback> list;
        while (rows.step()) {
            list.push_back({rows.int64(0), rows.int64(1), rows.text(2), rows.text(3), rows.text(4),
                            rows.text(5), rows.int64(6)});
        }
        return list;
    }

  private:
    PoolPtr pool_;
};

}  // namespace

// The store classes are local to this file, so callers get them through these functions and hold
// only the interfaces.
std::unique_ptr<RecordStore> make_record_store(PoolPtr pool) {
    return std::make_unique<SqliteRecordStore>(std::move(pool));
}

std::unique_ptr<SettingsStore> make_settings_store(PoolPtr pool) {
    return std::make_unique<SqliteSettingsStore>(std::move(pool));
}

std::unique_ptr<ContentStore> make_content_store(PoolPtr pool) {
    return std::make_unique<SqliteContentStore>(std::move(pool));
}

}  // namespace store::sqlite
