#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "store/sqlite/database.h"

namespace store::sqlite {

// The market's versions, read from the meta rows only when some connection has committed since
// the last look: asked on every bar and search request, and imports commit from another process.
class MarketVersions {
  public:
    explicit MarketVersions(const std::filesystem::path& database);

    std::string universe();
    std::string market();

  private:
    void refresh();  // with mutex_ held
    void watch_commits();

    std::mutex mutex_;
    Connection connection_;  // reads only, so that every commit it sees is another's
    std::int64_t data_version_ = -1;
    // The WAL index's change counter, which every commit moves, in the shared memory SQLite maps:
    // asking PRAGMA data_version costs a read transaction and three system calls.
    const volatile std::uint32_t* commits_ = nullptr;
    std::uint32_t commits_seen_ = 0;
    std::string universe_;
    std::string market_;
};

}  // namespace store::sqlite
