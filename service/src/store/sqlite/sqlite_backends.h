#pragma once

#include <memory>

#include "store/sqlite/database.h"
#include "store/store.h"

// The SQLite implementations of the storage interfaces; all share one connection pool.
namespace store::sqlite {

using PoolPtr = std::shared_ptr<ConnectionPool>;

std::unique_ptr<AccountStore> make_account_store(PoolPtr pool);
std::unique_ptr<RecordStore> make_record_store(PoolPtr pool);
std::unique_ptr<SettingsStore> make_settings_store(PoolPtr pool);
std::unique_ptr<ContentStore> make_content_store(PoolPtr pool);
std::unique_ptr<MarketStore> make_market_store(PoolPtr pool);
std::unique_ptr<ActivityStore> make_activity_store(PoolPtr pool);
std::unique_ptr<BattleStore> make_battle_store(PoolPtr pool);
std::unique_ptr<RaceStore> make_race_store(PoolPtr pool);

}  // namespace store::sqlite
