/*
 * Supplies the default settings and checks uploaded ones. settings_from_upload copies field by
 * field into a fresh record and stops at the first bad one, so a returned record has passed every
 * check and unknown top-level fields are left behind. Values keep the form they came in: a period
 * sent as "5" stays text.
 */
#include "handlers/settings_record.h"

#include <set>
#include <string>

namespace handlers {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kLargestPeriod = 699;
constexpr std::size_t kLongestCapitalText = 16;

struct ListRule {
    const char* name;
    std::size_t fewest;
    std::size_t most;
};
// Each name is both the field looked up in the upload and the start of its error text. A list of
// fixed length has fewest equal to most, such as kdjList with 3 and 3.
constexpr ListRule kLists[] = {
    {"maList", 1, 10},  {"macdList", 3, 3}, {"volList", 1, 10},
    {"rsiList", 1, 10}, {"kdjList", 3, 3},  {"bollList", 2, 2},
};

// An entry is a period 0..699, or empty text where the user cleared it.
bool valid_entry(const json& entry) {
    if (entry.is_number_integer()) return entry >= 0 && entry <= kLargestPeriod;
    if (!entry.is_string()) return false;
    const auto& text = entry.get_ref<const std::string&>();
    if (text.empty()) return true;
    // At most three characters, all digits, keep stoi within range: "699" passes, "700" fails the
    // last test, and "007" counts as 7.
    if (text.size() > 3) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return std::stoi(text) <= kLargestPeriod;
}

// Decimal text of a whole number of yuan, optionally with two decimals: "100000", "500000.00".
bool valid_capital(const json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > kLongestCapitalText) return false;
    const auto dot = text.find('.');
    // Without a dot, find gives npos and substr takes the whole text.
    const std::string whole = text.substr(0, dot);
    if (whole.empty() || whole.size() > 10) return false;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
    }
    if (dot != std::string::npos) {
        const std::string cents = text.substr(dot + 1);
        if (cents.empty() || cents.size() > 2) return false;
        for (char c : cents) {
            if (c < '0' || c > '9') return false;
        }
    }
    // Only digits and at most one dot get this far, so stod meets no sign or exponent. "12.5"
    // passes and "0.00" fails here; "1e5", ".50" and "100." were refused above.
    return std::stod(text) > 0;
}

bool valid_series(const json& series) {
    static const std::set<std::string> kIndicators = {"MA", "BOLL", "VOL", "MACD", "KDJ", "RSI"};
    // An empty list passes. The limit of three panes matches the three positions, 0 to 2.
    if (!series.is_array() || series.size() > 3) return false;
    for (const auto& pane : series) {
        if (!pane.is_object()) return false;
        const auto indicator = pane.find("indicator");
        const auto position = pane.find("position");
        if (indicator == pane.end() || !indicator->is_string() ||
            !kIndicators.count(indicator->get<std::string>())) {
            return false;
        }
        if (position == pane.end() || !position->is_number_integer() || *position < 0 ||
            *position > 2) {
            return false;
        }
    }
    return true;
}

}  // namespace

// These values keep to the rules of settings_from_upload, so a client can send them back
// unchanged; a new default has to stay within kLists, valid_capital and valid_series. No openid is
// set, unlike in a saved record.
ordered_json default_settings() {
    ordered_json record;
    record["mode"] = "竖屏";
    record["initCap"] = "100000";
    record["maList"] = {3, 5, 20, 60};
    record["macdList"] = {12, 26, 9};
    record["volList"] = {5, 10};
    record["rsiList"] = {6, 12, 24};
    record["kdjList"] = {9, 3, 3};
    record["bollList"] = {20, 2};
    record["series"] = ordered_json::array({{{"indicator", "MA"}, {"position", 0}},
                                            {{"indicator", "VOL"}, {"position", 1}},
                                            {{"indicator", "MACD"}, {"position", 2}}});
    return record;
}

core::Result<ordered_json> settings_from_upload(const json& body, std::string_view openid) {
    ordered_json record;
    const auto mode = body.find("mode");
    if (mode == body.end() || !mode->is_string() || (*mode != "竖屏" && *mode != "横屏")) {
        return core::Failure{"训练模式需为 竖屏 或 横屏"};
    }
    record["mode"] = *mode;
    const auto capital = body.find("initCap");
    if (capital == body.end() || !valid_capital(*capital))
        return core::Failure{"初始本金格式不正确"};
    record["initCap"] = *capital;
    for (const auto& rule : kLists) {
        const auto list = body.find(rule.name);
        if (list == body.end() || !list->is_array() || list->size() < rule.fewest ||
            list->size() > rule.most) {
            return core::Failure{std::string(rule.name) + " 格式不正确"};
        }
        // Entries are checked only after the list's length, and a cleared entry ("") still counts
        // towards that length.
        for (const auto& entry : *list) {
            if (!valid_entry(entry)) return core::Failure{"指标参数需在0到699之间"};
        }
        record[rule.name] = *list;
    }
    const auto series = body.find("series");
    if (series == body.end() || !valid_series(*series)) return core::Failure{"指标位置格式不正确"};
    record["series"] = *series;
    // Written from the argument; an openid inside body is never read.
    record["openid"] = openid;
    return record;
}

}  // namespace handlers
