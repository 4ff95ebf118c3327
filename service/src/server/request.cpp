/*
 * Turns a POST body into the request's fields and files, or into an error text. read_body picks a
 * parser by content type and stores the result through from_map or from_json, so a Fields holds
 * either a text map or a JSON object. The lookups ask json_ first and use the map only when json_
 * is not an object.
 */
#include "server/request.h"

#include "core/json_input.h"

namespace server {

Fields Fields::from_map(core::FieldMap map) {
    Fields fields;
    fields.map_ = std::move(map);
    return fields;
}

Fields Fields::from_json(nlohmann::json object) {
    Fields fields;
    fields.json_ = std::move(object);
    return fields;
}

// The view points into this object's own storage, so it must not outlive the Fields. A JSON number
// such as 5 gives nullopt, as nothing is converted to text.
std::optional<std::string_view> Fields::text(std::string_view name) const {
    if (json_.is_object()) {
        const auto it = json_.find(name);
        if (it == json_.end() || !it->is_string()) return std::nullopt;
        return std::string_view(it->get_ref<const std::string&>());
    }
    const auto it = map_.find(name);
    if (it == map_.end()) return std::nullopt;
    return std::string_view(it->second);
}

const nlohmann::json* Fields::json_value(std::string_view name) const {
    if (!json_.is_object()) return nullptr;
    const auto it = json_.find(name);
    return it == json_.end() ? nullptr : &*it;
}

// A JSON null counts as present here, though text() gives nullopt for it.
bool Fields::has(std::string_view name) const {
    if (json_.is_object()) return json_.contains(name);
    return map_.find(name) != map_.end();
}

void read_body(Request& request, std::string_view content_type, std::string_view body) {
    const std::string type = core::ascii_lower(content_type.substr(0, content_type.find(';')));
    if (core::trim(type).starts_with("multipart/")) {
        // Boundaries are case-sensitive, so this one is taken from the original content_type and
        // not from the lowercased type.
        auto form = parse_multipart(multipart_boundary(content_type), body);
        if (!form) {
            request.body_error = form.error();
            return;
        }
        request.fields = Fields::from_map(std::move(form->fields));
        request.files = std::move(form->files);
        return;
    }
    // Without a declared type, a body like {"a":1} is read as JSON and a=1 as a form.
    const bool json = core::trim(type) == "application/json" ||
                      (core::trim(type).empty() && core::trim(body).starts_with("{"));
    if (json) {
        auto parsed = core::parse_json<nlohmann::json>(body, "请求内容不是有效的 JSON");
        if (!parsed) {
            request.body_error = parsed.error();
        } else if (!parsed->is_object()) {
            // An array such as [1] parses but is refused, as Fields recognises JSON only when it
            // is an object.
            request.body_error = "请求内容应为 JSON 对象";
        } else {
            request.fields = Fields::from_json(std::move(*parsed));
        }
        return;
    }
    auto form = core::parse_form(body);
    if (!form) {
        request.body_error = "请求内容不是有效的表单";
        return;
    }
    request.fields = Fields::from_map(std::move(*form));
}

}  // namespace server
