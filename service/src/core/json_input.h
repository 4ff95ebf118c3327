#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"

// Every JSON text from outside (request bodies, JSON text inside fields, stored records) is read
// here, with limits: deep nesting would overflow the stack of whatever walks the value later,
// and a body of tiny values would cost many times its size in memory.
namespace core {

// Records are shallow; a few levels of nesting are all a client sends.
inline constexpr int kDeepestJson = 32;
// Values held at once: a long list of session ids passes, a body of empty objects does not.
inline constexpr std::size_t kMostJsonValues = 256 * 1024;

inline constexpr std::string_view kJsonTooDeep = "JSON 嵌套层数过多";
inline constexpr std::string_view kJsonTooLarge = "JSON 内容过多";

// Sees each parse event, at the depth nlohmann's parser callback would give. Returning false
// for a finished object or array takes it out of the result (after the observer has used it),
// which is how a large text is read one piece at a time; for any other event it refuses the text.
template <class Json>
using JsonObserver =
    std::function<bool(int depth, nlohmann::detail::parse_event_t event, Json& parsed)>;

// The parsed value, or a failure: `invalid_message` for text that is not JSON, or one of the
// limit messages above. `deepest` lowers the nesting limit for text that is stored deeper.
template <class Json>
Result<Json> parse_json(std::string_view text, std::string_view invalid_message,
                        const JsonObserver<Json>& observe = nullptr, int deepest = kDeepestJson);

extern template Result<nlohmann::json> parse_json(std::string_view, std::string_view,
                                                  const JsonObserver<nlohmann::json>&, int);
extern template Result<nlohmann::ordered_json> parse_json(
    std::string_view, std::string_view, const JsonObserver<nlohmann::ordered_json>&, int);

}  // namespace core
