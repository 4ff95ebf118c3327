/*
 * Accepts a feedback form: the caller is identified first, then read_feedback checks the fields
 * against the picture folder, and only a body that passes both is stored. Either check ends the
 * call with its own refusal, before anything is written.
 */
#include "handlers/feedback.h"

#include "core/log.h"
#include "handlers/feedback_rules.h"
#include "handlers/identity.h"
#include "uploads/picture_folder.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

// The sender is the session's user; `userId` must name that same user.
Response submit_feedback(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request, "userId");
    if (!caller.user) return caller.refusal;
    const uploads::PictureFolder folder(context.upload_dir);
    // Fields are passed as pointers, so an absent one reaches the rules as null. The lambda
    // borrows folder and is used only during this call.
    auto input =
        read_feedback(request.fields.json_value("type"), request.fields.json_value("feedback"),
                      request.fields.json_value("images"),
                      [&folder](const std::string& name) { return folder.holds(name); });
    if (!input) return server::failure_reply(input.error());
    // Picture names are stored as JSON array text, "[]" when there are none. The log uses the id
    // returned here and leaves the feedback text out.
    const auto id = context.store.content->add_feedback(
        {0, caller.user->id, "", input->type, input->text,
         nlohmann::json(input->picture_names).dump(), context.now()});
    logs::info("feedback_received", {{"id", std::to_string(id)}, {"userid", caller.user->userid}});
    nlohmann::ordered_json body;
    body["success"] = true;
    body["message"] = "反馈已提交";
    return server::json_reply(body);
}

}  // namespace

void add_feedback_routes(server::Router& router, ServiceContext& context) {
    router.on_post("submitFeedback.php",
                   [&context](const Request& r) { return submit_feedback(context, r); });
}

}  // namespace handlers
