#include "store/sqlite/market_versions.h"

#include "store/sqlite/sqlite_market_shared.h"

namespace store::sqlite {

namespace {

constexpr const char* kDataVersion = "PRAGMA data_version";
constexpr const char* kJournalMode = "PRAGMA journal_mode";
// The WAL index begins with its header: version, unused, then the change counter
// (sqlite.org/walformat.html); its first region is 32 KiB.
constexpr int kWalIndexRegion = 32768;
constexpr int kChangeCounterWord = 2;

}  // namespace

MarketVersions::MarketVersions(const std::filesystem::path& database) : connection_(database) {}

std::string MarketVersions::universe() {
    std::lock_guard lock(mutex_);
    refresh();
    return universe_;
}

std::string MarketVersions::market() {
    std::lock_guard lock(mutex_);
    refresh();
    return market_;
}

void MarketVersions::refresh() {
    if (commits_ && *commits_ == commits_seen_) return;
    // Read before data_version, so that a commit between the two is seen at the next look.
    const std::uint32_t commits = commits_ ? *commits_ : 0;
    std::int64_t data_version = 0;
    {
        auto row = connection_.use(kDataVersion);
        row.step();
        data_version = row.int64(0);
    }
    if (commits_) {
        commits_seen_ = commits;
    } else {
        watch_commits();  // the next look still asks data_version
    }
    if (data_version == data_version_) return;
    // A commit between these reads only makes the next look read the rows once more.
    const std::string install = read_meta(connection_, "install_id");
    universe_ = install + "-" + read_meta(connection_, "universe_changes");
    market_ = install + "-" + read_meta(connection_, "market_changes");
    data_version_ = data_version;
}

// Once the connection has read, its WAL index is mapped; without one (no WAL), every look asks
// data_version.
void MarketVersions::watch_commits() {
    {
        auto mode = connection_.use(kJournalMode);
        if (!mode.step() || mode.text_view(0) != "wal") return;
    }
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection_.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
            SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) {
        return;
    }
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kWalIndexRegion, 0, &region) != SQLITE_OK || !region) {
        return;
    }
    commits_ = static_cast<const volatile std::uint32_t*>(region) + kChangeCounterWord;
    commits_seen_ = ~*commits_;
}

}  // namespace store::sqlite
