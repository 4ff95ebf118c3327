#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activities/streak_rules.h"
#include "core/result.h"
#include "ledger/ledger.h"
#include "store/race_store.h"
#include "store/records.h"

namespace ledger {
class Invites;
}  // namespace ledger

// What the handlers and the import need from storage. SQLite implements it now; a PostgreSQL
// backend would implement the same interfaces. Expected outcomes are values; a failing database
// throws store::StoreError.
namespace store {

class AccountStore {
  public:
    virtual ~AccountStore() = default;
    // Fails when the login name is taken.
    virtual core::Result<UserRecord> create_account(const NewAccount& account) = 0;
    virtual std::optional<LoginSecret> find_login(std::string_view login_name) = 0;
    virtual std::optional<UserRecord> find_user(std::int64_t user_id) = 0;
    virtual std::optional<UserRecord> find_user_by_openid(std::string_view openid) = 0;
    virtual void update_profile(std::int64_t user_id, const ProfileUpdate& update) = 0;
    virtual void delete_user(std::int64_t user_id) = 0;

    virtual void save_login_code(std::string_view code_hash, std::int64_t user_id,
                                 std::int64_t expires_at) = 0;
    // Single use: the code is gone after this call, whether it was still valid or not.
    virtual std::optional<std::int64_t> take_login_code(std::string_view code_hash,
                                                        std::int64_t now) = 0;
    virtual void save_session(std::string_view token_hash, std::int64_t user_id, std::int64_t now,
                              std::int64_t expires_at) = 0;
    virtual std::optional<UserRecord> find_session_user(std::string_view token_hash,
                                                        std::int64_t now) = 0;
    virtual void revoke_session(std::string_view token_hash) = 0;
    virtual void revoke_user_sessions(std::int64_t user_id) = 0;
};

class RecordStore {
  public:
    virtual ~RecordStore() = default;
    virtual void replace_book(std::int64_t user_id, const std::vector<StoredResult>& book) = 0;
    virtual std::vector<StoredResult> read_book(std::int64_t user_id) = 0;
    // False when the user already holds a record with this session id: nothing is added.
    virtual bool append_result(std::int64_t user_id, const StoredResult& result) = 0;
    // The record JSON text of the user's run with this session id.
    virtual std::optional<std::string> find_result(std::int64_t user_id,
                                                   std::string_view session_id) = 0;
    virtual CommunityFigures community_figures() = 0;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> load_settings(std::int64_t user_id) = 0;
    virtual void save_settings(std::int64_t user_id, std::string_view record) = 0;
};

class ContentStore {
  public:
    virtual ~ContentStore() = default;
    virtual std::vector<Notice> notices() = 0;  // oldest first
    virtual std::int64_t add_notice(const Notice& notice) = 0;  // the new notice's id
    virtual bool remove_notice(std::int64_t id) = 0;            // false when there was none
    virtual std::int64_t add_feedback(const Feedback& feedback) = 0;
    virtual std::vector<Feedback> feedback_list() = 0;  // oldest first
};

// The user's state in an activity, with the day's counted runs. One transaction per change, so
// that two calls at once cannot both count a run or both pay a reward; a reward already in the
// ledger under its reference is not paid again.
class ActivityStore {
  public:
    struct Read {
        activities::StreakState state;  // as stored, runs_today counted for the day asked
        bool session_seen = false;      // the session given was counted before
    };
    struct Write {
        activities::StreakState state;
        std::optional<bool> run_achieved;      // the session given counts, with this verdict
        std::optional<ledger::NewEntry> reward;  // paid through the ledger with the change
    };
    // Nothing is written when `decide` yields nothing.
    using Decide = std::function<std::optional<Write>(const Read&)>;

    virtual ~ActivityStore() = default;
    virtual Read read(std::int64_t user_id, std::string_view activity, int day) = 0;
    virtual void change(std::int64_t user_id, std::string_view activity, int day,
                        std::string_view session_id, const Decide& decide) = 0;
};

class MarketStore {
  public:
    virtual ~MarketStore() = default;
    virtual bool has_stocks() = 0;
    virtual std::vector<DailyBar> bars(std::string_view ts_code, int first_date, int last_date) = 0;
    virtual std::vector<StockSummary> random_stocks(int count) = 0;
    virtual std::vector<StockSummary> all_stocks() = 0;
    virtual std::vector<StockEntry> stocks_of_source(std::string_view source) = 0;
    virtual std::optional<StockEntry> find_stock(std::string_view ts_code) = 0;
    // Changes whenever a stock is added, removed or renamed.
    virtual std::string universe_version() = 0;
    // Changes whenever any bar is written.
    virtual std::string market_version() = 0;
    virtual std::optional<int> latest_bar_date() = 0;
    virtual std::optional<int> last_bar_date(std::string_view ts_code) = 0;
    // Per stock: the last close within (previous_week_end, week_end] and the last close on or
    // before previous_week_end; stocks without a bar in that week are left out.
    virtual std::vector<WeeklyClose> weekly_closes(int previous_week_end, int week_end) = 0;

    // Small facts about how the market was made (the demo market's parameters).
    virtual std::optional<std::string> market_note(std::string_view key) = 0;
    virtual void set_market_note(std::string_view key, std::string_view value) = 0;

    // One transaction for the whole batch: merges names and bars into what is stored.
    virtual void merge_stocks(const std::vector<StockData>& batch) = 0;
    // The same, first removing every stock of the demo market.
    virtual void replace_demo_with(const std::vector<StockData>& batch) = 0;
};

class BattleStore {
  public:
    virtual ~BattleStore() = default;
    // Once per pkid: a second verdict for the same battle changes nothing.
    virtual void save_result(const BattleResult& result) = 0;
    virtual std::optional<BattleResult> find_result(std::string_view pkid) = 0;
    // The user's battles, newest first.
    virtual std::vector<BattleResult> results_of(std::string_view openid, int limit) = 0;
    // What a player posted about the battle (its own and the opponent's record, JSON text);
    // shown to players, never used to decide.
    virtual void save_posted_records(std::string_view pkid, std::string_view openid,
                                     std::string_view own_record,
                                     std::string_view opponent_record) = 0;
    virtual std::optional<PostedRecords> posted_records(std::string_view pkid,
                                                        std::string_view openid) = 0;
};

struct Store {
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<RecordStore> records;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ContentStore> content;
    std::unique_ptr<ActivityStore> activities;
    std::unique_ptr<MarketStore> market;
    std::shared_ptr<ledger::Ledger> ledger;  // points: see ledger/ledger.h
    std::shared_ptr<ledger::Invites> invites;
    std::unique_ptr<BattleStore> battles;
    std::unique_ptr<RaceStore> races;
};

// Opens (creating when missing) the SQLite database and brings its schema up to date.
Store open_sqlite_store(const std::filesystem::path& path);

}  // namespace store
