/*
 * Reads and saves a user's settings on one path, GET for reading and POST for saving. Both
 * identify the caller first and use that user's id in the store, which takes and returns the
 * settings as JSON text. The defaults and the rules for an upload come from settings_record.h.
 */
#include "handlers/settings.h"

#include "core/json_input.h"
#include "handlers/identity.h"
#include "handlers/settings_record.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

Response read_settings(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    nlohmann::ordered_json record = default_settings();
    if (const auto stored = context.store.settings->load_settings(caller.user->id)) {
        auto parsed = core::parse_json<nlohmann::ordered_json>(*stored, "");
        // Stored text that does not parse or is not an object leaves the defaults in place, so the
        // reply still carries a full set of settings.
        if (parsed && parsed->is_object()) record = std::move(*parsed);
    }
    nlohmann::ordered_json body;
    body["success"] = true;
    body["settings"] = std::move(record);
    return server::json_reply(body);
}

Response save_settings(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    if (!request.fields.is_json()) return server::failure_reply("设置需以 JSON 提交");
    nlohmann::json body = nlohmann::json::object();
    // Only these fields are taken over. An absent one stays absent in body, and
    // settings_from_upload then refuses the save.
    for (const char* name : {"mode", "initCap", "maList", "macdList", "volList", "rsiList",
                             "kdjList", "bollList", "series"}) {
        if (const auto* value = request.fields.json_value(name)) body[name] = *value;
    }
    // The openid comes from the identified caller, not from the upload.
    auto record = settings_from_upload(body, caller.user->openid);
    if (!record) return server::failure_reply(record.error());
    context.store.settings->save_settings(caller.user->id, server::to_json_text(*record));
    nlohmann::ordered_json answer;
    answer["success"] = true;
    answer["message"] = "设置已保存";
    return server::json_reply(answer);
}

}  // namespace

void add_settings_routes(server::Router& router, ServiceContext& context) {
    router.on_get("new_setting.php",
                  [&context](const Request& r) { return read_settings(context, r); });
    router.on_post("new_setting.php",
                   [&context](const Request& r) { return save_settings(context, r); });
}

}  // namespace handlers
