#pragma once

#include "app/settings.h"

namespace app {

// Loads CSV files of daily bars into the database; prints progress and every bad row.
// 0 when every file was imported, 1 when some file was refused.
int run_import(const ServiceSettings& settings);

}  // namespace app
