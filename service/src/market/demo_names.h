#pragma once

#include <span>
#include <string_view>

// The word lists of the demo market: the stocks the client names, and parts of invented names.
namespace market {

struct NamedDemoStock {
    std::string_view ts_code;
    std::string_view name;
    std::string_view theme;
    int listed;  // 0: listed before the demo market begins
};

std::span<const NamedDemoStock> named_demo_stocks();
std::span<const std::string_view> name_heads();
std::span<const std::string_view> name_tails();
std::span<const std::string_view> demo_concepts();

}  // namespace market
