#pragma once

#include <cstdio>

#include "app/settings.h"

namespace app {

// The operator's notices and the users' feedback, without SQL:
//   notice add [--important] TITLE SUMMARY CONTENT | notice list | notice remove ID
//   feedback list
// Lists print one JSON object a line. 0 on success, 1 on a refused or failed command.
int run_content_command(const ServiceSettings& settings, std::FILE* out, std::FILE* err);

}  // namespace app
