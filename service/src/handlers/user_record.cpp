/*
 * Turns stored user records into JSON for clients, and turns an uploaded record back into a
 * store::ProfileUpdate. Going out there are three shapes: the full record, a reduced one for other
 * players, and one computed from an openid alone. Coming in, the update starts from the stored
 * values and a field is replaced only after its uploaded value passes a check, so the first bad
 * field refuses the whole upload. Nothing here writes to the store. The stock pool is held as
 * serialized JSON text in the record and sent out as a real array.
 */
#include "handlers/user_record.h"

#include <cmath>

#include "auth/account_rules.h"
#include "core/json_input.h"
#include "core/text.h"
#include "market/demo_random.h"

namespace handlers {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::size_t kLongestAvatarUrl = 512;
constexpr std::size_t kLongestSlogan = 64;
constexpr std::size_t kMostPoolStocks = 20;
constexpr std::size_t kLongestPoolText = 32;
constexpr double kLargestWealth = 1e12;
constexpr std::int64_t kLargestTrainCount = 1000000000;

// Non-strings are refused before get_ref, which throws on a type mismatch. UTF-8 validity is
// tested first so that the other two checks see only well-formed text. A length equal to the limit
// passes.
bool short_plain_text(const json& value, std::size_t longest) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return core::is_valid_utf8(text) && !core::has_control_characters(text) &&
           core::utf8_length(text) <= longest;
}

// An empty array is accepted and gives an empty pool. One bad entry refuses the whole list.
core::Result<std::string> pool_from(const json& stocks) {
    if (!stocks.is_array() || stocks.size() > kMostPoolStocks) {
        return core::Failure{"自选标的格式不正确"};
    }
    json pool = json::array();
    for (const auto& entry : stocks) {
        // A missing key reads as null here and fails the string test. That matters below, where
        // operator[] on a const object requires the key to exist.
        if (!entry.is_object() ||
            !short_plain_text(entry.value("name", json()), kLongestPoolText) ||
            !short_plain_text(entry.value("code", json()), kLongestPoolText)) {
            return core::Failure{"自选标的格式不正确"};
        }
        // Only these two keys are copied, so anything else the client put in an entry is not
        // stored.
        pool.push_back({{"name", entry["name"]}, {"code", entry["code"]}});
    }
    return pool.dump();
}

}  // namespace

std::string default_stock_pool_json() {
    ordered_json pool = ordered_json::array();
    pool.push_back({{"name", "平安银行"}, {"code", "000001.SZ"}});
    pool.push_back({{"name", "东方财富"}, {"code", "300059.SZ"}});
    pool.push_back({{"name", "招商银行"}, {"code", "600036.SH"}});
    return pool.dump();
}

ordered_json user_json(const store::UserRecord& user) {
    ordered_json record;
    record["openid"] = user.openid;
    record["userid"] = user.userid;
    record["nickname"] = user.nickname;
    record["avatar_url"] = user.avatar_url;
    record["slogan"] = user.slogan;
    record["trainCount"] = user.train_count;
    record["wealth"] = user.wealth;
    record["level"] = user.level;
    // Stored text that does not parse, or is not an array, becomes an empty array, so the client
    // can rely on the type of "stocks".
    auto stocks = core::parse_json<ordered_json>(user.stocks_json, "");
    record["stocks"] = stocks && stocks->is_array() ? *stocks : ordered_json::array();
    return record;
}

ordered_json public_profile_json(const store::UserRecord& user) {
    ordered_json profile;
    profile["openid"] = user.openid;
    profile["nickname"] = user.nickname;
    profile["avatar_url"] = user.avatar_url;
    profile["level"] = user.level;
    return profile;
}

ordered_json bot_profile_json(std::string_view openid) {
    static constexpr std::string_view kNames[] = {"稳健小张", "短线老王", "价值阿杰", "趋势小李",
                                                  "波段大刘", "复盘小陈", "龙头老周", "均线小赵"};
    // Name and level both come from the same seed, with no record kept: a seed of 13 gives name 13
    // % 8 = 5 and level 1 + 13 % 5 = 4.
    const auto pick = market::seed_of(openid) % std::size(kNames);
    ordered_json profile;
    profile["openid"] = openid;
    profile["nickname"] = kNames[pick];
    profile["avatar_url"] = kDefaultAvatar;
    profile["level"] = 1 + int(market::seed_of(openid) % 5);
    return profile;
}

core::Result<store::ProfileUpdate> profile_from_upload(std::string_view raw_data,
                                                       const store::UserRecord& current) {
    const auto parsed = core::parse_json<json>(raw_data, "用户信息格式不正确");
    if (!parsed) return core::Failure{parsed.error()};
    const json& record = *parsed;
    if (!record.is_object()) return core::Failure{"用户信息格式不正确"};
    // The initializers are positional and must follow the field order of ProfileUpdate.
    store::ProfileUpdate update{current.nickname,    current.avatar_url,  current.slogan,
                                current.stocks_json, current.train_count, current.wealth};
    // A key that is present with null is not treated as absent: it fails the type check and
    // refuses the upload. The same holds for the fields below.
    if (const auto it = record.find("nickname"); it != record.end()) {
        if (!it->is_string()) return core::Failure{"昵称需为1到32个字符"};
        auto nickname = auth::nickname(it->get_ref<const std::string&>());
        if (!nickname) return core::Failure{nickname.error()};
        update.nickname = std::move(*nickname);
    }
    if (const auto it = record.find("avatar_url"); it != record.end()) {
        if (!short_plain_text(*it, kLongestAvatarUrl)) return core::Failure{"头像地址不正确"};
        update.avatar_url = it->get<std::string>();
    }
    if (const auto it = record.find("slogan"); it != record.end()) {
        if (!short_plain_text(*it, kLongestSlogan)) return core::Failure{"投资格言过长"};
        update.slogan = it->get<std::string>();
    }
    if (const auto it = record.find("stocks"); it != record.end()) {
        auto pool = pool_from(*it);
        if (!pool) return core::Failure{pool.error()};
        update.stocks_json = *pool;
    }
    if (const auto it = record.find("trainCount"); it != record.end()) {
        // The integer test comes first, so 5.0 is refused although its value is whole. Both 0 and
        // the limit itself pass.
        if (!it->is_number_integer() || *it < 0 || *it > kLargestTrainCount) {
            return core::Failure{"训练次数不正确"};
        }
        update.train_count = it->get<std::int64_t>();
    }
    if (const auto it = record.find("wealth"); it != record.end()) {
        // The limit applies to the magnitude, so negative wealth down to -1e12 is accepted.
        if (!it->is_number() || !std::isfinite(it->get<double>()) ||
            std::abs(it->get<double>()) > kLargestWealth) {
            return core::Failure{"累计资产不正确"};
        }
        update.wealth = it->get<double>();
    }
    return update;
}

}  // namespace handlers
