/*
 * Keeps users, one-time login codes and sessions in SQLite. An operation takes a connection from
 * the shared pool, binds values to a prepared statement by 1-based position and copies the
 * resulting row into a record. Where several statements belong together they run inside a
 * Transaction, and their work counts only once commit is reached. Expiry is judged against times
 * passed in by the caller, and expired rows are swept when new ones are written.
 */
#include <string>

#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

// ?1 fills both openid and userid, because the final userid is built from the row id, which is
// unknown until the row exists. kAssignUserid replaces the placeholder afterwards.
constexpr const char* kInsertUser =
    "INSERT INTO users (openid, userid, login_name, password_hash, nickname, avatar_url, slogan, "
    "stocks, created_at) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// Row id 42 becomes userid k_100042.
constexpr const char* kAssignUserid =
    "UPDATE users SET userid = 'k_' || (100000 + id) WHERE id = ?";
constexpr const char* kFindLoginName = "SELECT id, password_hash FROM users WHERE login_name = ?";
// read_user picks columns by position, so the three user queries must list the same ten columns in
// the same order.
constexpr const char* kFindUserById =
    "SELECT id, openid, userid, nickname, avatar_url, slogan, train_count, wealth, level, stocks "
    "FROM users WHERE id = ?";
constexpr const char* kFindUserByOpenid =
    "SELECT id, openid, userid, nickname, avatar_url, slogan, train_count, wealth, level, stocks "
    "FROM users WHERE openid = ?";
// The expiry test is strict: a session with expires_at equal to the bound time is not found.
// kDropExpiredSessions uses <=, so for the same time the two conditions are exact opposites.
constexpr const char* kFindSessionUser =
    "SELECT u.id, u.openid, u.userid, u.nickname, u.avatar_url, u.slogan, u.train_count, u.wealth, "
    "u.level, u.stocks FROM sessions s JOIN users u ON u.id = s.user_id "
    "WHERE s.token_hash = ? AND s.expires_at > ?";
constexpr const char* kUpdateProfile =
    "UPDATE users SET nickname = ?, avatar_url = ?, slogan = ?, stocks = ?, train_count = ?, "
    "wealth = ? WHERE id = ?";
constexpr const char* kDeleteUser = "DELETE FROM users WHERE id = ?";
constexpr const char* kInsertLoginCode =
    "INSERT INTO login_codes (code_hash, user_id, expires_at) VALUES (?, ?, ?)";
// Lookup and removal are one statement, so two callers with the same code cannot both receive its
// row.
constexpr const char* kTakeLoginCode =
    "DELETE FROM login_codes WHERE code_hash = ? RETURNING user_id, expires_at";
constexpr const char* kDropExpiredLoginCodes = "DELETE FROM login_codes WHERE expires_at <= ?";
constexpr const char* kInsertSession =
    "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)";
constexpr const char* kDropExpiredSessions = "DELETE FROM sessions WHERE expires_at <= ?";
constexpr const char* kDeleteSession = "DELETE FROM sessions WHERE token_hash = ?";
constexpr const char* kDeleteUserSessions = "DELETE FROM sessions WHERE user_id = ?";

UserRecord read_user(const StatementUse& row) {
    UserRecord user;
    user.id = row.int64(0);
    user.openid = row.text(1);
    user.userid = row.text(2);
    user.nickname = row.text(3);
    user.avatar_url = row.text(4);
    user.slogan = row.text(5);
    user.train_count = row.int64(6);
    user.wealth = row.real(7);
    user.level = int(row.int64(8));
    user.stocks_json = row.text(9);
    return user;
}

class SqliteAccountStore final : public AccountStore {
  public:
    explicit SqliteAccountStore(PoolPtr pool) : pool_(std::move(pool)) {}

    // The name check, insert, userid assignment and reload share one transaction. A taken name
    // returns before anything is written and without a commit.
    core::Result<UserRecord> create_account(const NewAccount& account) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        if (db->use(kFindLoginName).bind(1, account.login_name).step()) {
            return core::Failure{"用户名已被使用"};
        }
        db->use(kInsertUser)
            .bind(1, account.openid)
            .bind(2, account.login_name)
            .bind(3, account.password_hash)
            .bind(4, account.nickname)
            .bind(5, account.avatar_url)
            .bind(6, account.slogan)
            .bind(7, account.stocks_json)
            .bind(8, account.created_at)
            .run();
        // SQLite tracks this value per connection, so it must be read on the inserting connection
        // before another insert runs there.
        const std::int64_t id = sqlite3_last_insert_rowid(db->handle());
        db->use(kAssignUserid).bind(1, id).run();
        // Reading the row back picks up the assigned userid and the columns the insert leaves to
        // the schema, such as train_count, wealth and level.
        auto user = load(*db, kFindUserById, id);
        transaction.commit();
        // The row was inserted in this same transaction, so the optional holds a value here.
        return *user;
    }

    // Returns the stored hash without checking a password; the comparison is left to the caller.
    std::optional<LoginSecret> find_login(std::string_view login_name) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindLoginName);
        row.bind(1, login_name);
        if (!row.step()) return std::nullopt;
        return LoginSecret{row.int64(0), row.text(1)};
    }

    std::optional<UserRecord> find_user(std::int64_t user_id) override {
        auto db = pool_->acquire();
        return load(*db, kFindUserById, user_id);
    }

    std::optional<UserRecord> find_user_by_openid(std::string_view openid) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindUserByOpenid);
        row.bind(1, openid);
        if (!row.step()) return std::nullopt;
        return read_user(row);
    }

    // Writes all six columns every time, so the caller must fill the whole update, including
    // fields that did not change. The level column is not touched.
    void update_profile(std::int64_t user_id, const ProfileUpdate& update) override {
        auto db = pool_->acquire();
        db->use(kUpdateProfile)
            .bind(1, update.nickname)
            .bind(2, update.avatar_url)
            .bind(3, update.slogan)
            .bind(4, update.stocks_json)
            .bind(5, update.train_count)
            .bind(6, update.wealth)
            .bind(7, user_id)
            .run();
    }

    // SQLite follows the cascade only on a connection with foreign key enforcement turned on. An
    // unknown id deletes nothing and is not reported.
    void delete_user(std::int64_t user_id) override {
        auto db = pool_->acquire();
        // Sessions, codes, settings and records go with the user (ON DELETE CASCADE).
        db->use(kDeleteUser).bind(1, user_id).run();
    }

    void save_login_code(std::string_view code_hash, std::int64_t user_id,
                         std::int64_t expires_at) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        // No current time is passed in, so the cutoff is derived from the new code's expiry. At
        // time 1,000,000 a code living 300 seconds gives 1,000,300 - 86,400 = 913,900, well in the
        // past. A life longer than kLongestCodeLife would push the cutoff beyond the present and
        // sweep codes that are still valid.
        db->use(kDropExpiredLoginCodes).bind(1, expires_at - kLongestCodeLife).run();
        db->use(kInsertLoginCode).bind(1, code_hash).bind(2, user_id).bind(3, expires_at).run();
        transaction.commit();
    }

    // The code is used up even if it has expired. Unknown and expired codes both give nullopt, so
    // the caller cannot tell them apart.
    std::optional<std::int64_t> take_login_code(std::string_view code_hash,
                                                std::int64_t now) override {
        auto db = pool_->acquire();
        auto row = db->use(kTakeLoginCode);
        row.bind(1, code_hash);
        if (!row.step()) return std::nullopt;
        // Both values are copied out before the next step moves the statement off this row.
        const std::int64_t user_id = row.int64(0);
        const bool valid = row.int64(1) > now;
        // Stepping to the end completes the DELETE. No Transaction is open here, so SQLite commits
        // the removal as the statement finishes.
        while (row.step()) {
        }
        if (!valid) return std::nullopt;
        return user_id;
    }

    void save_session(std::string_view token_hash, std::int64_t user_id, std::int64_t now,
                      std::int64_t expires_at) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        // The current time is known here, so the sweep removes exactly the sessions that have
        // ended by now.
        db->use(kDropExpiredSessions).bind(1, now).run();
        db->use(kInsertSession)
            .bind(1, token_hash)
            .bind(2, user_id)
            .bind(3, now)
            .bind(4, expires_at)
            .run();
        transaction.commit();
    }

    // Looking up a session does not extend its life. An unknown token and an expired one both give
    // nullopt.
    std::optional<UserRecord> find_session_user(std::string_view token_hash,
                                                std::int64_t now) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindSessionUser);
        row.bind(1, token_hash).bind(2, now);
        if (!row.step()) return std::nullopt;
        return read_user(row);
    }

    void revoke_session(std::string_view token_hash) override {
        auto db = pool_->acquire();
        db->use(kDeleteSession).bind(1, token_hash).run();
    }

    void revoke_user_sessions(std::int64_t user_id) override {
        auto db = pool_->acquire();
        db->use(kDeleteUserSessions).bind(1, user_id).run();
    }

  private:
    // Expired codes are swept when new ones are written; this bounds how old the newest can be.
    static constexpr std::int64_t kLongestCodeLife = 24 * 3600;

    // The statement must take one integer parameter and return the columns in the order read_user
    // expects.
    static std::optional<UserRecord> load(Connection& db, const char* statement, std::int64_t id) {
        auto row = db.use(statement);
        row.bind(1, id);
        if (!row.step()) return std::nullopt;
        return read_user(row);
    }

    // Shared ownership keeps the pool alive as long as some store still uses it.
    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<AccountStore> make_account_store(PoolPtr pool) {
    return std::make_unique<SqliteAccountStore>(std::move(pool));
}

}  // namespace store::sqlite
