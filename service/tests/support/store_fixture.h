#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ledger/ledger.h"
#include "service_process.h"
#include "store/store.h"

namespace service_test {

// A fresh SQLite store of its own, with users made by name.
class StoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    store::Store store = store::open_sqlite_store(dir.path() / "service.db");

    std::int64_t user_of(const std::string& name) {
        return store.accounts->create_account({"o" + name, name, "hash", name, "", "", "[]", 0})
            ->id;
    }
};

// The store's points ledger, with alice and bob.
class LedgerTest : public StoreTest {
  protected:
    ledger::Ledger& points = *store.ledger;
    std::int64_t alice = user_of("alice");
    std::int64_t bob = user_of("bob");
};

}  // namespace service_test
