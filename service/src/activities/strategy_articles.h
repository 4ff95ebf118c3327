#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"

// The strategy tab's four lists, kept in a JSON file the operator may edit:
// {"guide": [...], "skills": [...], "cases": [...], "videos": [...]}, each item
// {"id", "icon", "title", "views", "points": [texts]}.
namespace activities {

// The lists checked and reduced to the fields the tab shows; a missing list is empty. A
// failure names the list and item that is wrong.
core::Result<nlohmann::ordered_json> strategy_lists(std::string_view file_text);

// The copy shipped with the service.
std::string_view shipped_strategy_text();

// Puts the shipped copy at `path` when no file is there yet, so the operator has one to edit.
void provide_strategy_file(const std::filesystem::path& path);

}  // namespace activities
