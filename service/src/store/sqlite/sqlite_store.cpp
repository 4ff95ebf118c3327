#include <fcntl.h>
#include <unistd.h>

#include "ledger/invites.h"
#include "ledger/ledger.h"
#include "store/sqlite/migrations.h"
#include "store/sqlite/sqlite_backends.h"

namespace store {

namespace {

namespace fs = std::filesystem;

// The database holds password hashes and everyone's records: only its owner may read it or its
// folder. SQLite gives the -wal and -shm files the database file's own mode.
void prepare_private_file(const fs::path& path) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        fs::permissions(folder, fs::perms::owner_all, ec);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
}

}  // namespace

Store open_sqlite_store(const std::filesystem::path& path) {
    prepare_private_file(path);
    auto pool = std::make_shared<sqlite::ConnectionPool>(path);
    {
        auto connection = pool->acquire();
        sqlite::migrate(*connection);
    }
    Store store;
    store.accounts = sqlite::make_account_store(pool);
    store.records = sqlite::make_record_store(pool);
    store.settings = sqlite::make_settings_store(pool);
    store.content = sqlite::make_content_store(pool);
    store.market = sqlite::make_market_store(pool);
    store.ledger = std::make_shared<ledger::Ledger>(pool);
    store.invites = std::make_shared<ledger::Invites>(pool);
    store.activities = sqlite::make_activity_store(pool);
    store.battles = sqlite::make_battle_store(pool);
    store.races = sqlite::make_race_store(pool);
    return store;
}

}  // namespace store
