/*
 * Keeps one row per upload and holds each user to a daily number of pictures and bytes. A booking
 * comes first and returns the row's id; that id then goes to name when the file was written, or to
 * cancel when it was not. Until it is cancelled, a booking counts towards the day even without a
 * name.
 */
#include "uploads/upload_log.h"

#include "store/sqlite/database.h"

namespace uploads {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS uploads (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    name TEXT,
    bytes INTEGER NOT NULL,
    day INTEGER NOT NULL,
    created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS uploads_by_user_day ON uploads(user_id, day);
)sql";

// The aggregate gives a row even for a user with no uploads that day; COALESCE turns its NULL sum
// into 0.
constexpr const char* kDayUse =
    "SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM uploads WHERE user_id = ? AND day = ?";
constexpr const char* kBook =
    "INSERT INTO uploads (user_id, kind, bytes, day, created_at) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kName = "UPDATE uploads SET name = ? WHERE id = ?";
constexpr const char* kCancel = "DELETE FROM uploads WHERE id = ?";
constexpr const char* kOwnAvatar =
    "SELECT 1 FROM uploads WHERE user_id = ? AND name = ? AND kind = 'avatar'";

}  // namespace

std::optional<std::string> quota_refusal(DayUse used, std::int64_t bytes) {
    // With 19 pictures used the twentieth passes; with 20 the next is refused.
    if (used.pictures >= kPicturesPerDay) {
        return "今日上传图片已达" + std::to_string(kPicturesPerDay) + "张，请明天再试";
    }
    // Reaching the limit exactly is allowed: after 30 MiB, a picture of 2 MiB fits and one byte
    // more does not.
    if (used.bytes + bytes > kBytesPerDay) {
        return "今日上传图片已超过" + std::to_string(kBytesPerDay / (1024 * 1024)) +
               " MB，请明天再试";
    }
    return std::nullopt;
}

UploadLog::UploadLog(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    db_ = std::make_unique<store::sqlite::Connection>(folder / "uploads.db");
    db_->exec(kSchema);
}

// Defined here because unique_ptr needs the complete Connection type to destroy it, and the header
// only declares it.
UploadLog::~UploadLog() = default;

core::Result<std::int64_t> UploadLog::book(std::int64_t user_id, UploadKind kind,
                                           std::int64_t bytes, int day, std::int64_t now) {
    store::sqlite::Transaction transaction(*db_);
    DayUse used;
    {
        auto row = db_->use(kDayUse);
        row.bind(1, user_id).bind(2, day).step();
        used = {row.int64(0), row.int64(1)};
    }
    // A refusal leaves before the insert and the commit, so it adds no row.
    if (auto refusal = quota_refusal(used, bytes)) return core::Failure{*refusal};
    const std::string_view kind_text = kind == UploadKind::avatar ? "avatar" : "image";
    db_->use(kBook)
        .bind(1, user_id)
        .bind(2, kind_text)
        .bind(3, bytes)
        .bind(4, day)
        .bind(5, now)
        .run();
    // SQLite keeps this id per connection, so it is read before another insert can replace it.
    const std::int64_t id = sqlite3_last_insert_rowid(db_->handle());
    transaction.commit();
    return id;
}

void UploadLog::name(std::int64_t booking, std::string_view name) {
    db_->use(kName).bind(1, name).bind(2, booking).run();
}

void UploadLog::cancel(std::int64_t booking) { db_->use(kCancel).bind(1, booking).run(); }

bool UploadLog::is_own_avatar(std::int64_t user_id, std::string_view name) {
    // A booking that was never named has NULL here, which equals no name.
    return db_->use(kOwnAvatar).bind(1, user_id).bind(2, name).step();
}

}  // namespace uploads
