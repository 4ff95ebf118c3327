#pragma once

#include "store/sqlite/database.h"

namespace store::sqlite {

// Brings the schema to the newest version, one numbered step at a time, each in a transaction.
void migrate(Connection& connection);

int schema_version(Connection& connection);

}  // namespace store::sqlite
