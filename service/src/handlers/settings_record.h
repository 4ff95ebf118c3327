#pragma once

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace handlers {

// The settings record a user has before saving any: the client's own defaults.
nlohmann::ordered_json default_settings();

// The record to store from a settings upload, in the client's field order, or why it is refused.
core::Result<nlohmann::ordered_json> settings_from_upload(const nlohmann::json& body,
                                                          std::string_view openid);

}  // namespace handlers
