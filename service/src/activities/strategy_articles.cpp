/*
 * Turns the operator's JSON file into the four lists shown to users, and writes a first copy of
 * that file where there is none. Each list is looked up by name and its items are checked one by
 * one and rebuilt from known fields. The first wrong item fails the whole file, its message
 * gaining the list's name and the item's place on the way up. Reading the file is left to the
 * caller, who passes its text.
 */
#include "activities/strategy_articles.h"

#include <fstream>
#include <string>

#include "core/json_input.h"

namespace activities {

namespace {

using nlohmann::ordered_json;
using json = nlohmann::ordered_json;  // the operator's order is kept

constexpr std::string_view kLists[] = {"guide", "skills", "cases", "videos"};
// Bytes, not characters: a common Chinese character takes 3 in UTF-8, so about 666 of them fit.
constexpr std::size_t kMostTextBytes = 2000;

bool short_text(const json& value) {
    return value.is_string() && value.get_ref<const std::string&>().size() <= kMostTextBytes;
}

// The result is built afresh from five keys, so whatever else the operator wrote in the item is
// dropped.
core::Result<ordered_json> item_of(const json& item) {
    if (!item.is_object()) return core::Failure{"不是对象"};
    const auto id = item.find("id");
    if (id == item.end() || !(id->is_number_integer() || short_text(*id)))
        return core::Failure{"id 应为整数或文字"};
    for (const char* name : {"icon", "title"}) {
        if (!item.contains(name) || !short_text(item[name]))
            return core::Failure{std::string(name) + " 应为文字"};
    }
    const auto views = item.find("views");
    // A parsed -1 is an integer but not an unsigned one, so it is refused; short text is let
    // through as it stands.
    if (views != item.end() && !views->is_number_unsigned() && !short_text(*views))
        return core::Failure{"views 应为非负整数"};
    ordered_json points = ordered_json::array();
    if (const auto list = item.find("points"); list != item.end()) {
        if (!list->is_array()) return core::Failure{"points 应为文字列表"};
        for (const auto& point : *list) {
            if (!short_text(point)) return core::Failure{"points 应为文字列表"};
            points.push_back(point);
        }
    }
    return ordered_json{{"id", *id},
                        {"icon", item["icon"]},
                        {"title", item["title"]},
                        {"views", views == item.end() ? json(0) : *views},
                        {"points", std::move(points)}};
}

}  // namespace

core::Result<ordered_json> strategy_lists(std::string_view file_text) {
    auto parsed = core::parse_json<json>(file_text, "攻略文件不是有效的 JSON");
    if (!parsed) return core::Failure{parsed.error()};
    if (!parsed->is_object()) return core::Failure{"攻略文件应为对象"};
    ordered_json lists = ordered_json::object();
    // This order is also the order of the lists in the result; lists of other names in the file
    // are ignored.
    for (std::string_view name : kLists) {
        ordered_json items = ordered_json::array();
        const auto list = parsed->find(name);
        if (list != parsed->end()) {
            if (!list->is_array()) return core::Failure{std::string(name) + " 应为列表"};
            for (std::size_t i = 0; i < list->size(); ++i) {
                auto item = item_of((*list)[i]);
                if (!item) {
                    // Counted from 1 for the operator: the first item of "guide" is reported as 第
                    // 1 项.
                    return core::Failure{std::string(name) + " 第 " + std::to_string(i + 1) +
                                         " 项: " + item.error()};
                }
                items.push_back(std::move(*item));
            }
        }
        lists[std::string(name)] = std::move(items);
    }
    return lists;
}

void provide_strategy_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return;
    // A bare file name has no parent, and so no directory to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << shipped_strategy_text();
}

}  // namespace activities
