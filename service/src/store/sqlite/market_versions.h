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

    std::mutex mutex_;
    Connection connection_;  // reads only, so that every commit it sees is another's
    std::int64_t data_version_ = -1;
    std::string universe_;
    std::string market_;
};

}  // namespace store::sqlite
