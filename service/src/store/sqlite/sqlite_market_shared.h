#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/sqlite/database.h"

// What the market store's reading and writing halves share.
namespace store::sqlite {

inline constexpr const char* kFindStockId = "SELECT id FROM stocks WHERE ts_code = ?";
inline constexpr const char* kFindStock =
    "SELECT ts_code, name, cnspell, board, concept, source FROM stocks WHERE ts_code = ?";
inline constexpr const char* kReadMeta = "SELECT value FROM meta WHERE key = ?";
inline constexpr const char* kWriteMeta =
    "INSERT INTO meta (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
inline constexpr const char* kLastBarOfStock =
    "SELECT MAX(trade_date) FROM bars WHERE stock_id = (SELECT id FROM stocks WHERE ts_code = ?)";

StockEntry read_entry(const StatementUse& row);
std::string read_meta(Connection& db, std::string_view key);
void write_meta(Connection& db, std::string_view key, std::string_view value);
void bump_meta(Connection& db, std::string_view key);

// Merges a batch of stocks, names and bars and moves the versions on; inside the caller's
// transaction.
void merge_batch(Connection& db, const std::vector<StockData>& batch);
// Removes the demo market's stocks and bars; inside the caller's transaction.
void remove_demo_stocks(Connection& db);

}  // namespace store::sqlite
