/*
 * Brings a database up to the newest schema by running numbered steps in order. SQLite's
 * user_version records how many steps a database has had, and migrate runs those from that number
 * on. Each step shares one transaction with its version change, so a failure leaves the database
 * at the last completed step and a later call resumes there. The SQL constants hold the tables and
 * data fixes the steps apply, and the first step also seeds the meta rows from which
 * MarketVersions builds its version strings.
 */
#include "store/sqlite/migrations.h"

#include <sodium.h>

#include <array>
#include <string>

namespace store::sqlite {

namespace {

// Deleting a user takes their login codes, sessions, settings and results along, but only on a
// connection with foreign_keys switched on, as Connection does. NOCASE makes login names unique
// regardless of ASCII case, so "Anna" and "anna" cannot both register. Results are unique by user,
// date key and position, which fixes their order within a date; the session index is not unique,
// since records without a session all store ''.
constexpr const char* kAccountsSchema = R"sql(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    openid TEXT NOT NULL UNIQUE,
    userid TEXT NOT NULL UNIQUE,
    login_name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    nickname TEXT NOT NULL,
    avatar_url TEXT NOT NULL,
    slogan TEXT NOT NULL,
    train_count INTEGER NOT NULL DEFAULT 0,
    wealth REAL NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    stocks TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE login_codes (
    code_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX sessions_by_user ON sessions(user_id);
CREATE TABLE settings (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    record TEXT NOT NULL,
    updated_at INTEGER NOT NULL);
-- A rowid table: records are a kilobyte or more, too large to sit well in an index b-tree.
CREATE TABLE results (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    date_key TEXT NOT NULL,
    position INTEGER NOT NULL,
    session_id TEXT NOT NULL,
    record TEXT NOT NULL);
CREATE UNIQUE INDEX results_in_book_order ON results(user_id, date_key, position);
CREATE INDEX results_by_session ON results(user_id, session_id);
)sql";

// Prices are thousandths of a yuan, so 10.25 yuan is stored as 10250. Without a rowid, bars are
// stored in primary key order, so one stock's bars lie together by date and a date range is one
// contiguous read. Deleting a stock cascades to stock_names but not to bars, which declares no
// reference; code that removes a stock has to delete its bars itself.
constexpr const char* kMarketSchema = R"sql(
CREATE TABLE stocks (
    id INTEGER PRIMARY KEY,
    ts_code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    cnspell TEXT NOT NULL,
    board TEXT NOT NULL,
    concept TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL);
CREATE TABLE stock_names (
    stock_id INTEGER NOT NULL REFERENCES stocks(id) ON DELETE CASCADE,
    first_date INTEGER NOT NULL,
    last_date INTEGER NOT NULL,
    name TEXT NOT NULL,
    PRIMARY KEY (stock_id, first_date)) WITHOUT ROWID;
CREATE TABLE bars (
    stock_id INTEGER NOT NULL,
    trade_date INTEGER NOT NULL,
    open INTEGER NOT NULL,
    high INTEGER NOT NULL,
    low INTEGER NOT NULL,
    close INTEGER NOT NULL,
    volume REAL NOT NULL,
    PRIMARY KEY (stock_id, trade_date)) WITHOUT ROWID;
CREATE TABLE meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
)sql";

// The two notices are inserted by the same script that creates the table, so they appear once per
// database and later edits to them are not overwritten.
constexpr const char* kContentSchema = R"sql(
CREATE TABLE notices (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    summary TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL,
    important INTEGER NOT NULL DEFAULT 0);
INSERT INTO notices (title, summary, content, created_at, important) VALUES
  ('欢迎来到澄岳训练营', '在历史K线上练习交易，熟能生巧。',
   '澄岳训练营让您在A股历史日K线上练习买卖：选择标的与时间窗口，逐日揭示K线，按收盘价交易，结束后查看收益、回撤与胜率。训练记录会同步到本机服务。',
   '2026-01-01 09:00:00', 0),
  ('行情数据说明', '默认行情为演示数据，由程序生成。',
   '首次启动时，服务会生成一套确定的演示行情（股票名称与价格均为模拟，仅供练习）。如需使用真实行情，请按说明导入 CSV 数据文件。',
   '2026-01-01 09:05:00', 1);
)sql";

// Earlier imports kept fractions of a fen and of a lot, which reached the answers as float noise.
// The version moves on so that no answer made from the old values is kept.
constexpr const char* kWholeFenAndLots = R"sql(
UPDATE bars SET open = (open + 5) / 10 * 10, high = (high + 5) / 10 * 10,
    low = (low + 5) / 10 * 10, close = (close + 5) / 10 * 10
  WHERE open % 10 <> 0 OR high % 10 <> 0 OR low % 10 <> 0 OR close % 10 <> 0;
UPDATE bars SET volume = round(volume) WHERE volume <> round(volume);
UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'market_changes';
)sql";

// The images column holds the JSON list of picture names as text. Where the table already exists,
// this script leaves it as it is, so a column added here would not reach such a database; that
// takes a new step.
constexpr const char* kFeedbackSchema = R"sql(
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    text TEXT NOT NULL,
    images TEXT NOT NULL,
    created_at INTEGER NOT NULL);
)sql";

// Points: the ledger's entries, and who invited whom (settled on the invitee's first training).
// IF NOT EXISTS: a database rewound to an earlier version may hold them already.
constexpr const char* kPointsSchema = R"sql(
CREATE TABLE IF NOT EXISTS point_entries (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    points INTEGER NOT NULL,
    description TEXT NOT NULL,
    reference TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS point_entries_by_reference ON point_entries(user_id, reference);
CREATE TABLE IF NOT EXISTS invites (
    invitee_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    inviter_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    channel TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    settled_at INTEGER);
CREATE INDEX IF NOT EXISTS invites_by_inviter ON invites(inviter_id, created_at);
)sql";

// A streak is one row per user and activity, updated in place, while activity_runs keeps the
// individual sessions. The day is not part of the key of activity_runs, so the same session
// conflicts even when it is sent again on another day.
constexpr const char* kActivitiesSchema = R"sql(
CREATE TABLE IF NOT EXISTS activity_streaks (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    activity TEXT NOT NULL,
    day INTEGER NOT NULL,
    current INTEGER NOT NULL,
    round INTEGER NOT NULL,
    claimed INTEGER NOT NULL,
    PRIMARY KEY (user_id, activity)) WITHOUT ROWID;
-- A session counts once, ever: replaying one good run cannot build a streak.
CREATE TABLE IF NOT EXISTS activity_runs (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    activity TEXT NOT NULL,
    session_id TEXT NOT NULL,
    day INTEGER NOT NULL,
    achieved INTEGER NOT NULL,
    PRIMARY KEY (user_id, activity, session_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS activity_runs_by_day ON activity_runs(user_id, activity, day);
)sql";

// Each install gets its own prefix so that versions of two databases never look alike.
std::string install_id() {
    std::array<unsigned char, 6> bytes{};
    // Relies on migrate having started libsodium before any step runs.
    randombytes_buf(bytes.data(), bytes.size());
    std::string text;
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        // High half first, so byte 0x3f gives "3f" and 0x05 keeps its leading zero; six bytes make
        // twelve digits.
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// The service's battle verdicts, and the records each player posted for display.
constexpr const char* kRacesSchema = R"sql(
CREATE TABLE IF NOT EXISTS race_rooms (
    id INTEGER PRIMARY KEY,
    room_no TEXT NOT NULL,
    title TEXT NOT NULL,
    notice TEXT NOT NULL,
    type INTEGER NOT NULL,
    init_capital INTEGER NOT NULL,
    duration_days INTEGER NOT NULL,
    duration_minutes INTEGER NOT NULL,
    max_players INTEGER NOT NULL,
    wait_minutes INTEGER NOT NULL,
    enter_type INTEGER NOT NULL,
    entry_points INTEGER NOT NULL,
    stock_choice TEXT NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    creator_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    creator_openid TEXT NOT NULL,
    creator_nickname TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    started_at INTEGER NOT NULL DEFAULT 0,
    ended_at INTEGER NOT NULL DEFAULT 0,
    end_reason TEXT NOT NULL DEFAULT '',
    stock_code TEXT NOT NULL DEFAULT '',
    stock_name TEXT NOT NULL DEFAULT '',
    new_start_date INTEGER NOT NULL DEFAULT 0,
    start_date INTEGER NOT NULL DEFAULT 0,
    end_date INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS race_rooms_live_number ON race_rooms (room_no) WHERE status IN (0, 1);
CREATE INDEX IF NOT EXISTS race_rooms_by_status ON race_rooms (status, created_at);
CREATE TABLE IF NOT EXISTS race_members (
    id INTEGER PRIMARY KEY,
    room_id INTEGER NOT NULL REFERENCES race_rooms(id) ON DELETE CASCADE,
    user_id INTEGER,
    openid TEXT NOT NULL,
    nickname TEXT NOT NULL,
    avatar_url TEXT NOT NULL,
    seat_no INTEGER NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    rank INTEGER NOT NULL DEFAULT 0,
    final_rate REAL NOT NULL DEFAULT 0,
    finish_ts INTEGER NOT NULL DEFAULT 0,
    reward_points INTEGER NOT NULL DEFAULT 0,
    paid_points INTEGER NOT NULL DEFAULT 0,
    entries INTEGER NOT NULL DEFAULT 0,
    entry_order INTEGER NOT NULL DEFAULT 0,
    is_bot INTEGER NOT NULL DEFAULT 0,
    UNIQUE (room_id, openid));
CREATE INDEX IF NOT EXISTS race_members_by_user ON race_members (user_id, room_id);
)sql";

// Players are stored by openid without a reference to users, so a verdict outlives a deleted
// account and still counts for the other side. A user may be on either side, hence one index per
// side, each ordered by finish time. The key on pkid allows one verdict per battle, and
// battle_records holds one row per player that goes with the battle.
constexpr const char* kBattlesSchema = R"sql(
CREATE TABLE IF NOT EXISTS battles (
    pkid TEXT PRIMARY KEY,
    user1_openid TEXT NOT NULL,
    user2_openid TEXT NOT NULL,
    stock_code TEXT NOT NULL,
    stock_name TEXT NOT NULL,
    new_start_date INTEGER NOT NULL,
    start_date INTEGER NOT NULL,
    end_date INTEGER NOT NULL,
    user1_rate REAL NOT NULL,
    user2_rate REAL NOT NULL,
    winner_openid TEXT NOT NULL,
    user1_quit INTEGER NOT NULL,
    user2_quit INTEGER NOT NULL,
    finished_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS battles_user1 ON battles (user1_openid, finished_at);
CREATE INDEX IF NOT EXISTS battles_user2 ON battles (user2_openid, finished_at);
CREATE TABLE IF NOT EXISTS battle_records (
    pkid TEXT NOT NULL REFERENCES battles(pkid) ON DELETE CASCADE,
    openid TEXT NOT NULL,
    own_record TEXT NOT NULL,
    opponent_record TEXT NOT NULL,
    PRIMARY KEY (pkid, openid));
)sql";

// Deleting a user removes their camps, and through them the camp days. Empty text marks what has
// not happened yet: baseline and plans before the analysis, scored before a submission. A score of
// 0 therefore does not show by itself whether a day was submitted.
constexpr const char* kCampsSchema = R"sql(
CREATE TABLE IF NOT EXISTS camps (
    session_id TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    start_date INTEGER NOT NULL,
    baseline TEXT NOT NULL DEFAULT '',
    plans TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS camps_of_user ON camps (user_id, created_at);
CREATE TABLE IF NOT EXISTS camp_days (
    session_id TEXT NOT NULL REFERENCES camps(session_id) ON DELETE CASCADE,
    day INTEGER NOT NULL,
    mode TEXT NOT NULL,
    segments TEXT NOT NULL,
    scored TEXT NOT NULL DEFAULT '',
    score REAL NOT NULL DEFAULT 0,
    submitted_at INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (session_id, day));
)sql";

constexpr const char* kInsertMeta = "INSERT INTO meta (key, value) VALUES (?, ?)";

// Plain inserts: a second seeding would fail on the key instead of giving the database a new
// identity. MarketVersions joins the install ID and a counter with a dash, so a fresh universe
// version looks like "3fa09c1b2d4e-0".
void seed_meta(Connection& connection) {
    connection.use(kInsertMeta).bind(1, "install_id").bind(2, install_id()).run();
    connection.use(kInsertMeta).bind(1, "universe_changes").bind(2, "0").run();
    // The second step adds one to this counter, so a new database finishes migration with
    // market_changes at 1 and universe_changes still at 0.
    connection.use(kInsertMeta).bind(1, "market_changes").bind(2, "0").run();
}

}  // namespace

// A new database reports 0, which makes migrate start with the first step. The query is reset on
// return, so no read stays open when migrate begins its transaction.
int schema_version(Connection& connection) {
    auto query = connection.use("PRAGMA user_version");
    query.step();
    return int(query.int64(0));
}

// A database at version 4 runs the steps at index 4 to 8, from points to races, and ends at 9. One
// whose version is already 9 or higher is left untouched.
void migrate(Connection& connection) {
    // Repeated calls are fine: sodium_init returns 1 when the library is already running, and only
    // a negative result is a failure.
    if (sodium_init() < 0) throw StoreError("libsodium failed to start");
    using Step = void (*)(Connection&);
    // A step's index is the version it upgrades from. New steps go at the end, with the array size
    // raised to match: inserting or reordering would make existing databases skip one step or
    // repeat another, and a size larger than the list would leave a null pointer to call.
    static constexpr std::array<Step, 9> kSteps = {
        [](Connection& c) {
            c.exec(kAccountsSchema);
            c.exec(kMarketSchema);
            c.exec(kContentSchema);
            // Comes after kMarketSchema, which creates the meta table.
            seed_meta(c);
        },
        [](Connection& c) { c.exec(kWholeFenAndLots); },
        // Login page nonces are signed now, not stored.
        [](Connection& c) { c.exec("DROP TABLE IF EXISTS page_nonces"); },
        [](Connection& c) { c.exec(kFeedbackSchema); },
        [](Connection& c) { c.exec(kPointsSchema); },
        [](Connection& c) { c.exec(kActivitiesSchema); },
        [](Connection& c) { c.exec(kBattlesSchema); },
        [](Connection& c) { c.exec(kCampsSchema); },
        [](Connection& c) { c.exec(kRacesSchema); },
    };
    // This first read happens without the write lock, so it only picks a candidate step; the check
    // inside the transaction decides.
    for (int version = schema_version(connection); version < int(kSteps.size()); ++version) {
        // Made anew for each step. When the check below skips a step, leaving the pass destroys
        // the transaction and rolls back with nothing changed, and the loop moves on to the next
        // version.
        Transaction transaction(connection);
        // Another process may have migrated while we waited for the write lock.
        if (schema_version(connection) > version) continue;
        // Steps must not begin or commit a transaction themselves. SQLite's table changes are
        // transactional, so a script that fails halfway leaves no tables behind.
        kSteps[version](connection);
        connection.exec("PRAGMA user_version = " + std::to_string(version + 1));
        transaction.commit();
    }
}

}  // namespace store::sqlite
