#include "app/import_command.h"

namespace app {

int run_import(const ServiceSettings&) { return 1; }

}  // namespace app
