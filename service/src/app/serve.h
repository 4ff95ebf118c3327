#pragma once

#include "app/settings.h"

namespace app {

// Opens the database, prepares the demo market when wanted, and serves until a signal.
int serve(const ServiceSettings& settings);

}  // namespace app
