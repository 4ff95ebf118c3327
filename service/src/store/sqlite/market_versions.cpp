#include "store/sqlite/market_versions.h"

#include "store/sqlite/sqlite_market_shared.h"

namespace store::sqlite {

namespace {
constexpr const char* kDataVersion = "PRAGMA data_version";
}  // namespace

MarketVersions::MarketVersions(const std::filesystem::path& database,
                               std::chrono::milliseconds recheck)
    : connection_(database), signal_(database), recheck_(recheck) {}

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

void MarketVersions::changed() { signal_.bump(); }

void MarketVersions::refresh() {
    // The signal is read before the rows: a bump that lands in between only costs one more read.
    const auto signal = signal_.value();
    const auto now = Clock::now();
    if (signal && signal == signal_seen_ && now < next_recheck_) return;
    signal_seen_ = signal;
    next_recheck_ = now + recheck_;
    std::int64_t data_version = 0;
    {
        auto row = connection_.use(kDataVersion);
        row.step();
        data_version = row.int64(0);
    }
    if (data_version == data_version_) return;
    // A commit between the two reads only makes the next look read the rows once more.
    const std::string install = read_meta(connection_, "install_id");
    universe_ = install + "-" + read_meta(connection_, "universe_changes");
    market_ = install + "-" + read_meta(connection_, "market_changes");
    data_version_ = data_version;
}

}  // namespace store::sqlite
