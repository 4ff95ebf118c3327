#include "store/sqlite/migrations.h"
#include "store/sqlite/sqlite_backends.h"

namespace store {

Store open_sqlite_store(const std::filesystem::path& path) {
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
    return store;
}

}  // namespace store
