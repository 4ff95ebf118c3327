#pragma once

#include <string_view>

#include "core/result.h"

// Whether a stored result record reached every goal the user set before the run. The record's
// own goals (`selectedTargets`) and figures decide, never what a client says about them.
namespace activities {

// A run without goals reaches none. Failure only for a record that is not a JSON object.
core::Result<bool> goals_reached(std::string_view record_json);

}  // namespace activities
