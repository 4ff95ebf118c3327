#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct RequestTarget {
    std::string_view path;
    std::string_view query;  // the text after the first "?"
};

RequestTarget split_target(std::string_view target);

// The raw (still encoded) value of the first "name=" part of the query, if any.
std::optional<std::string_view> query_param(std::string_view query, std::string_view name);

enum class Endpoint { open, save, asset };

Endpoint endpoint_for(std::string_view path);

// The tree path a request path names: start-page aliases and the "/webapp/" prefix mapped once,
// leading "/" removed. No value when a segment is "..".
std::optional<std::string> asset_path_for(std::string_view path);

}  // namespace shell
