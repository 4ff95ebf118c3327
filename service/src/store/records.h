#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plain records that travel between the handlers and any storage backend.
namespace store {

struct UserRecord {
    std::int64_t id = 0;
    std::string openid;
    std::string userid;
    std::string nickname;
    std::string avatar_url;
    std::string slogan;
    std::int64_t train_count = 0;
    double wealth = 0;
    int level = 1;
    std::string stocks_json;  // the self-chosen pool: a JSON list of {name, code}
};

struct NewAccount {
    std::string openid;
    std::string login_name;
    std::string password_hash;
    std::string nickname;
    std::string avatar_url;
    std::string slogan;
    std::string stocks_json;
    std::int64_t created_at = 0;
};

struct LoginSecret {
    std::int64_t user_id = 0;
    std::string password_hash;
};

struct ProfileUpdate {
    std::string nickname;
    std::string avatar_url;
    std::string slogan;
    std::string stocks_json;
    std::int64_t train_count = 0;
    double wealth = 0;
};

// One result record of the record book, filed under its date key in book order.
struct StoredResult {
    std::string date_key;
    std::string session_id;  // empty when the record has none
    std::string record;      // the record's JSON text as the client wrote it
};

struct CommunityFigures {
    std::int64_t users = 0;
    std::int64_t results = 0;
};

struct Notice {
    std::int64_t id = 0;
    std::string title;
    std::string summary;
    std::string content;
    std::string created_at;
    bool important = false;
};

struct Feedback {
    std::int64_t id = 0;
    std::int64_t user_id = 0;
    std::string userid;  // the sender's account ID, filled in when listed
    std::string type;
    std::string text;
    std::string images_json;  // a JSON list of the stored picture names
    std::int64_t created_at = 0;
};

// Market data. Prices are thousandths of a yuan, so that stored values are exact; every source
// rounds them to whole fen (multiples of 10) and volumes to whole lots.
struct StockSummary {
    std::string ts_code;
    std::string name;
    std::string cnspell;
};

struct StockEntry {
    std::string ts_code;  // "000001.SZ"
    std::string name;     // current short name, ST prefix included
    std::string cnspell;  // lower-case pinyin initials of the name
    std::string board;
    std::string theme;
    std::string source;  // "demo" or "import"
};

struct DailyBar {
    int date = 0;
    std::int64_t open = 0;
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t close = 0;
    std::int64_t volume = 0;  // lots of 100 shares
};

// The short name a stock traded under from first_date to last_date, both inclusive.
struct NamePeriod {
    int first_date = 0;
    int last_date = 0;
    std::string name;
};

struct StockData {
    StockEntry stock;
    std::vector<NamePeriod> names;  // may be empty when the source carries no names
    std::vector<DailyBar> bars;     // ascending
};

struct WeeklyClose {
    StockSummary stock;
    std::string theme;
    std::int64_t week_close = 0;
    std::int64_t previous_close = 0;
};

// The service's own verdict of one battle; side 1 and 2 as matched.
struct BattleResult {
    std::string pkid;
    std::string user1_openid;
    std::string user2_openid;
    std::string stock_code;
    std::string stock_name;
    int new_start_date = 0;
    int start_date = 0;
    int end_date = 0;
    double user1_rate = 0;  // percent, two decimals
    double user2_rate = 0;
    std::string winner_openid;  // empty: nobody won (equal returns)
    bool user1_quit = false;
    bool user2_quit = false;
    std::int64_t finished_at = 0;  // unix seconds
};

struct PostedRecords {
    std::string own_record;
    std::string opponent_record;
};

// A seven-day camp: who opened it, when, and what the user's analysis and plans were.
struct CampRecord {
    std::string session_id;
    std::int64_t user_id = 0;
    int start_date = 0;        // China calendar, YYYYMMDD
    std::string baseline;      // JSON text; "" before the analysis is saved
    std::string plans;         // JSON list text; "" before the analysis is saved
    std::int64_t created_at = 0;
};

// One camp day: the exercises as issued (with their answer key) and, once submitted, the
// service's own scoring of the answers.
struct CampDay {
    int day = 0;
    std::string mode;
    std::string segments;  // JSON list text
    std::string scored;    // JSON text; "" until submitted
    double score = 0;
    std::int64_t submitted_at = 0;
};

}  // namespace store
