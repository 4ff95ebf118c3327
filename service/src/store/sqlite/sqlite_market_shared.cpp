/*
 * Decodes stock rows and keeps small values in the meta table, all on the caller's connection, so
 * the writes join whatever transaction is open there.
 */
#include "store/sqlite/sqlite_market_shared.h"

namespace store::sqlite {

StockEntry read_entry(const StatementUse& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

std::string read_meta(Connection& db, std::string_view key) {
    auto row = db.use(kReadMeta);
    row.bind(1, key);
    return row.step() ? row.text(0) : std::string();
}

void write_meta(Connection& db, std::string_view key, std::string_view value) {
    db.use(kWriteMeta).bind(1, key).bind(2, value).run();
}

void bump_meta(Connection& db, std::string_view key) {
    const std::string value = read_meta(db, key);
    // A missing or empty value counts as 0, so the first bump stores 1.
    write_meta(db, key, std::to_string((value.empty() ? 0 : std::stoll(value)) + 1));
}

}  // namespace store::sqlite
