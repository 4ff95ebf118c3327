/*
 * Serves the record book over one POST call whose action field picks the operation. record_book
 * settles who is calling first, then passes the user on, so the operations read and write under
 * that user's id. Uploaded text goes through the parsing functions of record_book.h before the
 * store is written, so a refused upload changes nothing.
 */
#include "handlers/records.h"

#include "handlers/identity.h"
#include "handlers/points.h"
#include "handlers/record_book.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

// A book of 3,000 records with their trades is about 5 MB, a little more as JSON text inside
// JSON; the limit leaves room for that and no more.
constexpr std::size_t kRecordBookLimit = 8 * 1024 * 1024;

// status is set before the merge so that it stands first in the reply: ordered_json keeps
// insertion order.
Response success(nlohmann::ordered_json body = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json answer;
    answer["status"] = "success";
    answer.update(body);
    return server::json_reply(answer);
}

Response save(ServiceContext& context, const store::UserRecord& user, const Request& request) {
    const auto text = request.fields.text("allResults");
    if (!text) return server::failure_reply("缺少 allResults");
    auto rows = book_rows(*text, user.openid);
    if (!rows) return server::failure_reply(rows.error());
    context.store.records->replace_book(user.id, *rows);
    // An empty book is accepted and handed to replace_book like any other, but it does not count
    // as training for the invite.
    if (!rows->empty()) settle_invite_after_training(context, user.id);
    return success({{"count", rows->size()}});
}

Response read(ServiceContext& context, std::int64_t user_id) {
    // book_text returns text, so allResults is a JSON string that itself holds JSON, the same form
    // save takes.
    return success({{"allResults", book_text(context.store.records->read_book(user_id))}});
}

Response append(ServiceContext& context, const store::UserRecord& user, const Request& request) {
    const auto text = request.fields.text("result");
    if (!text) return server::failure_reply("缺少 result");
    auto row = appended_row(*text, user.openid, context.now());
    if (!row) return server::failure_reply(row.error());
    // When this is false the reply is still a success, with added telling the difference, and the
    // invite is left alone.
    const bool added = context.store.records->append_result(user.id, *row);
    if (added) settle_invite_after_training(context, user.id);
    return success({{"added", added}});
}

Response read_incremental(ServiceContext& context, std::int64_t user_id, const Request& request) {
    // Without existing_ids the known set is empty, so a record is sent for every session id in the
    // book.
    auto known = session_id_set(request.fields.text("existing_ids").value_or(""));
    if (!known) return server::failure_reply(known.error());
    const auto rows = context.store.records->read_book(user_id);
    return success({{"new_results", records_missing_from(rows, *known)}});
}

Response record_book(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto action = request.fields.text("action").value_or("");
    const store::UserRecord& user = *caller.user;
    if (action == "save") return save(context, user, request);
    if (action == "read") return read(context, user.id);
    if (action == "append") return append(context, user, request);
    if (action == "read_incremental") return read_incremental(context, user.id, request);
    return server::failure_reply("未知的操作");
}

}  // namespace

void add_record_routes(server::Router& router, ServiceContext& context) {
    // The handler holds context by reference, so context must outlive the router.
    router.on_post(
        "new_allResults.php", [&context](const Request& r) { return record_book(context, r); },
        kRecordBookLimit);
}

}  // namespace handlers
