/*
 * Wraps SQLite's C interface so that failures surface as StoreError and handles are released by
 * destructors. A caller leases a Connection from the pool, borrows a cached statement through use,
 * binds and steps it, and reads columns before the borrow ends. Writes that belong together go
 * inside a Transaction, which rolls back unless commit succeeded. Each connection keeps its own
 * prepared statements, so a pooled connection returns with them ready for the next borrower.
 */
#include "store/sqlite/database.h"

namespace store::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 10000;
// Limits idle connections, not open ones: if twelve leases end together, eight connections are
// kept and four closed.
constexpr std::size_t kIdleConnectionsKept = 8;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr) != SQLITE_OK) {
        fail(db, "prepare");
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

StatementUse::StatementUse(sqlite3* db, Statement& statement)
    : db_(db), stmt_(statement.handle()) {}

StatementUse::~StatementUse() {
    // Without the reset, a half-read query would keep its read transaction open after the borrower
    // is done.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

StatementUse& StatementUse::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

StatementUse& StatementUse::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

StatementUse& StatementUse::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound.
    if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

StatementUse& StatementUse::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool StatementUse::step() {
    const int status = sqlite3_step(stmt_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    fail(db_, "step");
}

void StatementUse::run() {
    while (step()) {
    }
}

std::int64_t StatementUse::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double StatementUse::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view StatementUse::text_view(int column) const {
    // The text must be fetched before its byte count, because the fetch may convert the value and
    // change its length. SQL NULL comes back as an empty view; only is_null tells it from ''.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    return {text, std::size_t(sqlite3_column_bytes(stmt_, column))};
}

std::string StatementUse::text(int column) const { return std::string(text_view(column)); }

bool StatementUse::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Connection::Connection(const std::filesystem::path& path) {
    // NOMUTEX turns off SQLite's own locking, so a connection may serve only one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // Copied before the close, which frees the handle's message.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("open " + path.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL: readers never wait for the writer. FULL: an answered write survives a power cut too.
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = FULL");
    exec("PRAGMA foreign_keys = ON");
}

Connection::~Connection() {
    // Statements must be finalized first; sqlite3_close refuses to close a connection that still
    // has some.
    statements_.clear();
    sqlite3_close(db_);
}

void Connection::exec(std::string_view sql) {
    char* message = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : "unknown";
        sqlite3_free(message);
        throw StoreError("exec: " + reason);
    }
}

StatementUse Connection::use(const char* sql) {
    // The key is the pointer, not the text, so a buffer refilled with other SQL would get the old
    // statement. A failed prepare leaves the slot null, and the next call tries again.
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<Statement>(db_, sql);
    return StatementUse(db_, *slot);
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.exec("ROLLBACK");
        } catch (const StoreError&) {
            // The transaction is gone with the failure that brought us here.
        }
    }
}

void Transaction::commit() {
    // If COMMIT throws, done_ stays false and the destructor attempts a rollback.
    connection_.exec("COMMIT");
    done_ = true;
}

ConnectionPool::ConnectionPool(std::filesystem::path path) : path_(std::move(path)) {}

ConnectionPool::Lease ConnectionPool::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Opened outside the lock, so a slow open does not hold up other threads.
    return Lease(*this, std::make_unique<Connection>(path_));
}

void ConnectionPool::release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kIdleConnectionsKept) idle_.push_back(std::move(connection));
}

ConnectionPool::Lease::~Lease() {
    if (connection_) pool_->release(std::move(connection_));
}

}  // namespace store::sqlite
