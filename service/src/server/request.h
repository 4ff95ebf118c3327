#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "server/multipart.h"

namespace server {

enum class Method { get, post, options, other };

// The fields of a call, wherever they came from: the query of a GET, a form body or a JSON
// object body. Form and query values are all text; JSON values keep their types.
class Fields {
  public:
    Fields() = default;
    static Fields from_map(core::FieldMap map);
    static Fields from_json(nlohmann::json object);

    // The value when it is text; nullopt when missing or of another type.
    std::optional<std::string_view> text(std::string_view name) const;
    // A JSON body's value of any type; for form and query fields, nullptr.
    const nlohmann::json* json_value(std::string_view name) const;
    bool has(std::string_view name) const;
    bool is_json() const { return json_.is_object(); }

  private:
    core::FieldMap map_;
    nlohmann::json json_;
};

struct Request {
    Method method = Method::other;
    std::string path;  // without the leading '/', as the client names it: "stock.php"
    core::FieldMap query;
    Fields fields;                    // the query for GET, the body for POST
    std::vector<UploadedFile> files;  // the file parts of a multipart POST
    std::string body_error;           // set when a POST body could not be read as its declared type
    std::string origin;
    std::string host;
    std::string session_token;
    std::string peer_address;  // the connection's remote address, for per-address limits
};

// Reads a POST body by its content type: JSON objects, multipart forms (text parts become the
// fields), or form fields for anything else.
void read_body(Request& request, std::string_view content_type, std::string_view body);

}  // namespace server
