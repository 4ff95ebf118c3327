/*
 * Stores camps and their days, from opening through issuing days to submitting scores. The rules
 * sit mostly in the SQL: a new camp is refused while a live one exists, a day is issued once, and
 * a day is scored once. Repeated requests therefore come back with the stored camp or day, or with
 * false, instead of overwriting it.
 */
#include "store/sqlite/sqlite_backends.h"

namespace store::sqlite {

namespace {

// A camp is live if it started on or after the bound date and has fewer than seven scored days.
// Six scored days leave it live, the seventh ends it, and a camp without days counts as zero. A
// day counts as scored once its scored text is not empty.
constexpr const char* kLiveCamp =
    "SELECT c.session_id FROM camps c WHERE c.user_id = ? AND c.start_date >= ? AND "
    "(SELECT COUNT(*) FROM camp_days d WHERE d.session_id = c.session_id AND d.scored != '') < 7 "
    "ORDER BY c.created_at DESC LIMIT 1";
constexpr const char* kInsertCamp =
    "INSERT INTO camps (session_id, user_id, start_date, baseline, plans, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kFindCamp =
    "SELECT session_id, user_id, start_date, baseline, plans, created_at FROM camps "
    "WHERE session_id = ?";
constexpr const char* kCampsOf =
    "SELECT session_id, user_id, start_date, baseline, plans, created_at FROM camps "
    "WHERE user_id = ? ORDER BY created_at DESC, rowid DESC";
constexpr const char* kSaveAnalysis =
    "UPDATE camps SET baseline = ?, plans = ? WHERE session_id = ?";
constexpr const char* kDays =
    "SELECT day, mode, segments, scored, score, submitted_at FROM camp_days "
    "WHERE session_id = ? ORDER BY day";
// An existing day keeps its mode and segments. The columns not named here take their schema
// defaults.
constexpr const char* kIssueDay =
    "INSERT OR IGNORE INTO camp_days (session_id, day, mode, segments) VALUES (?, ?, ?, ?)";
constexpr const char* kFindDay =
    "SELECT day, mode, segments, scored, score, submitted_at FROM camp_days "
    "WHERE session_id = ? AND day = ?";
// The last condition is the guard against scoring twice: after the first submission the row no
// longer matches.
constexpr const char* kSubmitDay =
    "UPDATE camp_days SET scored = ?, score = ?, submitted_at = ? "
    "WHERE session_id = ? AND day = ? AND scored = ''";

// Values are matched to the fields of CampRecord by position, so the columns, this list and the
// struct must change together. The int conversion is explicit because braces do not allow
// narrowing.
CampRecord read_camp(const StatementUse& row) {
    return {row.text(0), row.int64(1), int(row.int64(2)), row.text(3), row.text(4), row.int64(5)};
}

CampDay read_day(const StatementUse& row) {
    return {int(row.int64(0)), row.text(1), row.text(2), row.text(3), row.real(4), row.int64(5)};
}

class SqliteCampStore final : public CampStore {
  public:
    explicit SqliteCampStore(PoolPtr pool) : pool_(std::move(pool)) {}

    // The check and the insert share one transaction. The flag in the answer tells whether the
    // given camp was created; if not, the id is that of the newest live camp and nothing is
    // written.
    Opening open_camp(const CampRecord& camp, int live_since) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        {
            // The block ends the lookup statement before the insert and the commit run.
            auto live = db->use(kLiveCamp);
            live.bind(1, camp.user_id).bind(2, live_since);
            if (live.step()) return {false, live.text(0)};
        }
        db->use(kInsertCamp)
            .bind(1, camp.session_id)
            .bind(2, camp.user_id)
            .bind(3, camp.start_date)
            .bind(4, camp.baseline)
            .bind(5, camp.plans)
            .bind(6, camp.created_at)
            .run();
        transaction.commit();
        return {true, camp.session_id};
    }

    std::optional<CampRecord> find_camp(std::string_view session_id) override {
        auto db = pool_->acquire();
        auto row = db->use(kFindCamp);
        row.bind(1, session_id);
        if (!row.step()) return std::nullopt;
        return read_camp(row);
    }

    std::vector<CampRecord> camps_of(std::int64_t user_id) override {
        auto db = pool_->acquire();
        auto rows = db->use(kCampsOf);
        rows.bind(1, user_id);
        std::vector<CampRecord> camps;
        while (rows.step()) camps.push_back(read_camp(rows));
        return camps;
    }

    // Replaces both texts. An unknown session id matches no row and is not reported.
    void save_analysis(std::string_view session_id, std::string_view baseline,
                       std::string_view plans) override {
        auto db = pool_->acquire();
        db->use(kSaveAnalysis).bind(1, baseline).bind(2, plans).bind(3, session_id).run();
    }

    std::vector<CampDay> days(std::string_view session_id) override {
        auto db = pool_->acquire();
        auto rows = db->use(kDays);
        rows.bind(1, session_id);
        std::vector<CampDay> days;
        while (rows.step()) days.push_back(read_day(rows));
        return days;
    }

    // Returns what is stored, which may differ from what was passed in. If day 3 already exists
    // with other segments, the insert is ignored and the earlier segments come back, so a repeated
    // request sees the same day.
    CampDay issue_day(std::string_view session_id, const CampDay& day) override {
        auto db = pool_->acquire();
        Transaction transaction(*db);
        db->use(kIssueDay).bind(1, session_id).bind(2, day.day).bind(3, day.mode).bind(4, day.segments).run();
        CampDay stored;
        {
            auto row = db->use(kFindDay);
            row.bind(1, session_id).bind(2, day.day);
            if (row.step()) stored = read_day(row);
        }
        transaction.commit();
        return stored;
    }

    // True only for the call that scored the day. A day that was never issued and one already
    // scored both give false. Passing an empty scored text would leave the day open for another
    // submission.
    bool submit_day(std::string_view session_id, int day, std::string_view scored, double score,
                    std::int64_t now) override {
        auto db = pool_->acquire();
        db->use(kSubmitDay).bind(1, scored).bind(2, score).bind(3, now).bind(4, session_id).bind(5, day).run();
        // Must be read while this connection is still held, before another statement runs on it.
        return db->changes() > 0;
    }

  private:
    PoolPtr pool_;
};

}  // namespace

std::unique_ptr<CampStore> make_camp_store(PoolPtr pool) {
    return std::make_unique<SqliteCampStore>(std::move(pool));
}

}  // namespace store::sqlite
