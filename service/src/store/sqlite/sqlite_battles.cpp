/*
 * Stores finished battles and the records that players post about them, both looked up by pkid.
 * The two kinds of write treat repeats differently: the first saved result of a battle stands,
 * while a newly posted record replaces the earlier one of the same player. Reads copy rows into
 * plain structs before the connection goes back to the pool.
 */
#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

// OR IGNORE leaves the existing row alone when a uniqueness rule is hit, so saving the same battle
// twice does no harm. It also skips a row that breaks a NOT NULL rule, again without an error.
constexpr const char* kInsertBattle =
    "INSERT OR IGNORE INTO battles (pkid, user1_openid, user2_openid, stock_code, stock_name, "
    "new_start_date, start_date, end_date, user1_rate, user2_rate, winner_openid, user1_quit, "
    "user2_quit, finished_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// read_battle reads by position, so this query and kBattlesOf must keep the same fourteen columns
// in the same order.
constexpr const char* kFindBattle =
    "SELECT pkid, user1_openid, user2_openid, stock_code, stock_name, new_start_date, start_date, "
    "end_date, user1_rate, user2_rate, winner_openid, user1_quit, user2_quit, finished_at "
    "FROM battles WHERE pkid = ?";
// ?1 appears twice, so one bind finds the player on either side of a battle. When two battles have
// the same finished_at, the higher rowid comes first, which keeps the order stable under the
// limit.
constexpr const char* kBattlesOf =
    "SELECT pkid, user1_openid, user2_openid, stock_code, stock_name, new_start_date, start_date, "
    "end_date, user1_rate, user2_rate, winner_openid, user1_quit, user2_quit, finished_at "
    "FROM battles WHERE user1_openid = ?1 OR user2_openid = ?1 "
    "ORDER BY finished_at DESC, rowid DESC LIMIT ?2";
// The pair of pkid and openid identifies a row, so the two players of a battle do not overwrite
// each other.
constexpr const char* kSavePosted =
    "INSERT INTO battle_records (pkid, openid, own_record, opponent_record) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(pkid, openid) DO UPDATE SET own_record = excluded.own_record, "
    "opponent_record = excluded.opponent_record";
constexpr const char* kPosted =
    "SELECT own_record, opponent_record FROM battle_records WHERE pkid = ? AND openid = ?";

// SQLite has no boolean type; the quit flags are stored as integers, and any value other than zero
// reads as true.
BattleResult read_battle(const StatementUse& row) {
    BattleResult result;
    result.pkid = row.text(0);
    result.user1_openid = row.text(1);
    result.user2_openid = row.text(2);
    result.stock_code = row.text(3);
    result.stock_name = row.text(4);
    result.new_start_date = int(row.int64(5));
    result.start_date = int(row.int64(6));
    result.end_date = int(row.int64(7));
    result.user1_rate = row.real(8);
    result.user2_rate = row.real(9);
    result.winner_openid = row.text(10);
    result.user1_quit = row.int64(11) != 0;
    result.user2_quit = row.int64(12) != 0;
    result.finished_at = row.int64(13);
    return result;
}

class SqliteBattleStore final : public BattleStore {
  public:
    explicit SqliteBattleStore(PoolPtr pool) : pool_(std::move(pool)) {}

    // The caller is not told whether the row was stored or ignored; find_result shows which result
    // stands. The bind numbers follow the column list of kInsertBattle, so a new column must be
    // added in both places.
    void save_result(const BattleResult& r) override {
        auto db = pool_->acquire();
        db->use(kInsertBattle)
            .bind(1, r.pkid)
            .bind(2, r.user1_openid)
            .bind(3, r.user2_openid)
            .bind(4, r.stock_code)
            .bind(5, r.stock_name)
            .bind(6, r.new_start_date)
            .bind(7, r.start_date)
            .bind(8, r.end_date)
            .bind(9, r.user1_rate)
            .bind(10, r.user2_rate)
            .bind(11, r.winner_openid)
            .bind(12, int(r.user1_quit))
            .bind(13, int(r.user2_quit))
            .bind(14, r.finished_at)
            .run();
    }

    std::optional<BattleResult> find_result(std::string_view pkid) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindBattle);
        row.bind(1, pkid);
        if (!row.step()) return std::nullopt;
        return read_battle(row);
    }

    // Newest battles come first, and a player without battles gets an empty list. SQLite treats a
    // negative limit as no limit.
    std::vector<BattleResult> results_of(std::string_view openid, int limit) override {
        auto db = pool_->acquire();
        auto rows = db->use(kBattlesOf);
        rows.bind(1, openid).bind(2, limit);
        std::vector<BattleResult> results;
        while (rows.step()) results.push_back(read_battle(rows));
        return results;
    }

    // Both texts are replaced together, so a caller that wants to keep one of them must pass it
    // again.
    void save_posted_records(std::string_view pkid, std::string_view openid,
                             std::string_view own_record,
                             std::string_view opponent_record) override {
        auto db = pool_->acquire();
        db->use(kSavePosted).bind(1, pkid).bind(2, openid).bind(3, own_record).bind(4, opponent_record).run();
    }

    // Returns only the row filed under this openid. To compare what both players posted, call it
    // once for each of them.
    std::optional<PostedRecords> posted_records(std::string_view pkid,
                                                std::string_view openid) override {
        auto db = pool_->acquire();
        auto row = db->use(kPosted);
        row.bind(1, pkid).bind(2, openid);
        if (!row.step()) return std::nullopt;
        return PostedRecords{row.text(0), row.text(1)};
    }

  private:
    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<BattleStore> make_battle_store(PoolPtr pool) {
    return std::make_unique<SqliteBattleStore>(std::move(pool));
}

}  // namespace store::sqlite
