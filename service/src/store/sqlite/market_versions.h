#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "store/sqlite/change_signal.h"
#include "store/sqlite/database.h"

namespace store::sqlite {

// The market's versions, asked on every bar and search request. Imports commit from another
// process; each writer bumps the change signal after its commit, so the meta rows are read again
// only when the signal moved. SQLite's own data version is still asked now and then, for a
// writer that died between its commit and its bump.
class MarketVersions {
  public:
    static constexpr std::chrono::milliseconds kRecheck{1000};

    explicit MarketVersions(const std::filesystem::path& database,
                            std::chrono::milliseconds recheck = kRecheck);

    std::string universe();
    std::string market();
    // Called after this process committed market data: every process's readers look again.
    void changed();

  private:
    using Clock = std::chrono::steady_clock;
    void refresh();  // with mutex_ held

    std::mutex mutex_;
    Connection connection_;  // reads only, so that every commit it sees is another's
    ChangeSignal signal_;
    const std::chrono::milliseconds recheck_;
    std::optional<std::uint64_t> signal_seen_;
    Clock::time_point next_recheck_{};
    std::int64_t data_version_ = -1;
    std::string universe_;
    std::string market_;
};

}  // namespace store::sqlite
