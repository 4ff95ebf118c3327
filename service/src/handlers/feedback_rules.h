#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.h"

namespace handlers {

constexpr std::size_t kLongestFeedback = 1200;  // characters, as the form counts them
constexpr std::size_t kMostFeedbackPictures = 3;

struct FeedbackInput {
    std::string type;
    std::string text;
    std::vector<std::string> picture_names;
};

// Checks a "submitFeedback.php" body: one of the form's types, a text of 1 to 1200 characters,
// and at most three pictures, each an address of a picture this service stored. `held` tells
// whether a picture name is stored.
core::Result<FeedbackInput> read_feedback(const nlohmann::json* type, const nlohmann::json* text,
                                          const nlohmann::json* images,
                                          const std::function<bool(const std::string&)>& held);

}  // namespace handlers
