/*
 * Turns record book JSON into rows of date key, session id and compact record text, and rows back
 * into JSON. The checks happen on the way in: book_rows and appended_row refuse bad input with a
 * Failure, while book_text and records_missing_from paste each row's record text into their answer
 * without parsing it. A row's record must therefore already be valid JSON when it gets there.
 * Nothing is kept between calls.
 */
#include "handlers/record_book.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/dates.h"
#include "core/json_input.h"
#include "core/text.h"

namespace handlers {

namespace {

using nlohmann::ordered_json;

constexpr std::size_t kLongestKey = 32;
constexpr std::size_t kLongestSessionId = 64;

// An absent id and one that is not text both come back empty. book_rows lets an empty id through,
// appended_row refuses it.
std::string session_id_of(const ordered_json& record) {
    const auto it = record.find("session_id");
    if (it == record.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

bool valid_session_id(std::string_view id) {
    return !id.empty() && id.size() <= kLongestSessionId && core::is_valid_utf8(id) &&
           !core::has_control_characters(id);
}

// Absent and empty count as naming nobody; anything but text names no account at all.
std::optional<std::string> openid_of(const ordered_json& record) {
    const auto it = record.find("openid");
    if (it == record.end() || it->is_null()) return std::string{};
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// With owner "u1", an openid of "u1" passes either way, a record without openid passes only when
// ownerless_accepted is true, and a numeric openid fails even then.
bool belongs_to(const ordered_json& record, std::string_view owner, bool ownerless_accepted) {
    const auto openid = openid_of(record);
    if (!openid) return false;
    return *openid == owner || (openid->empty() && ownerless_accepted);
}

constexpr const char* kForeignRecord = "训练记录不属于当前账号";

// The replace handler writes U+FFFD for bytes that are not UTF-8, where the default handler would
// make dump throw.
std::string compact(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

// Read one record at a time: each is kept as its compact text and dropped from the parse, so
// a large book never stands in memory as one JSON value.
core::Result<std::vector<store::StoredResult>> book_rows(std::string_view all_results,
                                                         std::string_view owner) {
    using Event = nlohmann::detail::parse_event_t;
    std::vector<store::StoredResult> rows;
    if (core::trim(all_results).empty()) return rows;
    std::string date;
    bool date_holds_list = false;
    std::string refusal;
    // Runs on each parse event, with depth counting the containers around it: date keys come at 1,
    // records at 2 inside a list and at 1 when standing bare. For {"20240102":[A,B],"20240103":C}
    // the rows are taken at depths 2, 2 and 1.
    const auto take = [&](int depth, Event event, ordered_json& parsed) {
        // After a refusal nothing more is checked or kept, so the first cause found is the one
        // reported.
        if (!refusal.empty()) return false;
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (depth == 0 && event != Event::object_start && event != Event::object_end) {
            refusal = "记录本格式不正确";
        } else if (depth == 1 && event == Event::key) {
            date = parsed.get<std::string>();
            if (date.empty() || date.size() > kLongestKey || core::has_control_characters(date))
                refusal = "记录日期格式不正确";
        } else if (depth == 1 && opens) {
            date_holds_list = event == Event::array_start;
        } else if (opens && !date_holds_list && depth + 1 >= core::kDeepestJson) {
            // Stored, the record sits in a list, one level deeper than here.
            refusal = core::kJsonTooDeep;
        } else if ((depth == 1 && event == Event::value) ||
                   (depth == 2 && date_holds_list &&
                    (event == Event::value || event == Event::array_start))) {
            // A record must be an object: a plain value under a date, or a plain value or list
            // inside a date's list, ends here.
            refusal = "训练记录格式不正确";
        } else if (depth == (date_holds_list ? 2 : 1) && event == Event::object_end) {
            std::string id = session_id_of(parsed);
            if (!belongs_to(parsed, owner, true)) {
                refusal = kForeignRecord;
            } else if (!id.empty() && !valid_session_id(id)) {
                refusal = "session_id 格式不正确";
            }
            rows.push_back({date, std::move(id), compact(parsed)});
            // False drops the finished record from the tree being parsed; its text already lives
            // in rows.
            return false;
        }
        return refusal.empty();
    };
    const auto book = core::parse_json<ordered_json>(all_results, "记录本格式不正确", take);
    // Checked before the parse result, so the callback's exact message wins over the parser's
    // general one.
    if (!refusal.empty()) return core::Failure{refusal};
    if (!book) return core::Failure{book.error()};
    return rows;
}

// Only neighbouring rows share a list, so the rows of one date must stand together: (d1,A),
// (d1,B), (d2,C) give {"d1":[A,B],"d2":[C]}, and no rows give {}.
std::string book_text(const std::vector<store::StoredResult>& rows) {
    std::string text = "{";
    std::string_view open_key;
    bool first_key = true;
    for (const auto& row : rows) {
        if (first_key || row.date_key != open_key) {
            if (!first_key) text += "],";
            text += compact(ordered_json(row.date_key)) + ":[";
            open_key = row.date_key;
            first_key = false;
        } else {
            text += ',';
        }
        text += row.record;
    }
    if (!first_key) text += ']';
    text += '}';
    return text;
}

core::Result<store::StoredResult> appended_row(std::string_view result, std::string_view owner,
                                               long long now) {
    // Stored, the record sits two levels deep in the book: {"date": [record]}.
    const auto parsed = core::parse_json<ordered_json>(result, "训练记录格式不正确", nullptr,
                                                       core::kDeepestJson - 2);
    if (!parsed) return core::Failure{parsed.error()};
    const ordered_json& record = *parsed;
    if (!record.is_object()) return core::Failure{"训练记录格式不正确"};
    if (!belongs_to(record, owner, false)) return core::Failure{kForeignRecord};
    std::string id = session_id_of(record);
    if (!valid_session_id(id)) return core::Failure{"训练记录缺少 session_id"};
    // "<unix seconds>-<5 characters>": the run's completion time decides the book's date.
    long long seconds = 0;
    const auto dash = id.find('-');
    const auto [end, error] =
        std::from_chars(id.data(), id.data() + std::min(dash, id.size()), seconds);
    // The digits must reach the first dash, and the time may lie at most a day (86400 seconds)
    // past now. "1700000000-ab3de" is dated by 1700000000; "17x-ab3de" stops at the x and is dated
    // by now.
    const bool timed =
        error == std::errc() && end == id.data() + dash && seconds > 0 && seconds <= now + 86400;
    const int date = core::local_date_of(timed ? seconds : now);
    return store::StoredResult{core::format_compact(date), std::move(id), compact(record)};
}

core::Result<std::unordered_set<std::string>> session_id_set(std::string_view existing_ids) {
    std::unordered_set<std::string> ids;
    if (core::trim(existing_ids).empty()) return ids;
    const auto list = core::parse_json<ordered_json>(existing_ids, "existing_ids 格式不正确");
    if (!list) return core::Failure{list.error()};
    if (!list->is_array()) return core::Failure{"existing_ids 格式不正确"};
    // Entries that are not text are skipped rather than refused.
    for (const auto& id : *list) {
        if (id.is_string()) ids.insert(id.get<std::string>());
    }
    return ids;
}

std::string records_missing_from(const std::vector<store::StoredResult>& rows,
                                 const std::unordered_set<std::string>& known) {
    std::string text = "[";
    std::unordered_set<std::string> sent;
    for (const auto& row : rows) {
        // Rows without an id cannot be compared and are left out, and the insert lets just the
        // first row of a repeated id through. Ids a, b, a with b known send one record.
        if (row.session_id.empty() || known.count(row.session_id) ||
            !sent.insert(row.session_id).second) {
            continue;
        }
        if (text.size() > 1) text += ',';
        text += row.record;
    }
    text += ']';
    return text;
}

}  // namespace handlers
