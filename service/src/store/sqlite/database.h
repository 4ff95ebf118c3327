#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store_error.h"

namespace store::sqlite {

// One prepared statement, finalized with its owner. Reset after each use by StatementUse.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A borrowed, bound and stepped statement; resets and clears its bindings when it goes.
class StatementUse {
  public:
    StatementUse(sqlite3* db, Statement& statement);
    ~StatementUse();
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    StatementUse& bind(int index, std::int64_t value);
    StatementUse& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    StatementUse& bind(int index, double value);
    StatementUse& bind(int index, std::string_view value);
    StatementUse& bind_null(int index);

    bool step();  // true while a row is available
    void run();   // steps a statement that yields no rows

    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string_view text_view(int column) const;  // valid until the next step
    bool is_null(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Connection {
  public:
    explicit Connection(const std::filesystem::path& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(std::string_view sql);
    // Prepared once per connection and kept: statements are named constants of the callers.
    StatementUse use(const char* sql);
    std::int64_t changes() const { return sqlite3_changes64(db_); }
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

// BEGIN IMMEDIATE so that a writer holds the lock from the start and never upgrades mid-way.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Connection& connection_;
    bool done_ = false;
};

// Connections for the server's threads; each call borrows one for its duration.
class ConnectionPool {
  public:
    explicit ConnectionPool(std::filesystem::path path);

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease acquire();
    const std::filesystem::path& path() const { return path_; }

  private:
    void release(std::unique_ptr<Connection> connection);

    std::filesystem::path path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace store::sqlite
