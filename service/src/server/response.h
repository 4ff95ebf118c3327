#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// The bytes of an answer: its own, or shared with a cache so that a kept answer goes out uncopied.
class Body {
  public:
    Body() = default;
    Body(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    Body(const char* text) : Body(std::string(text)) {}
    Body(std::shared_ptr<const std::string> shared) : text_(std::move(shared)) {}
    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }

  private:
    std::shared_ptr<const std::string> text_;
};

struct Response {
    unsigned status = 200;
    std::string content_type = "application/json; charset=utf-8";
    Body body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Never throws on text that is not UTF-8: such bytes are replaced.
std::string to_json_text(const nlohmann::json& value);
std::string to_json_text(const nlohmann::ordered_json& value);

Response json_reply(const nlohmann::json& body, unsigned status = 200);
Response json_reply(const nlohmann::ordered_json& body, unsigned status = 200);
Response json_text_reply(Body body);
// A logical failure: status 200 and a body that fails every success test the client applies
// (success true, code 0 or 200, status "success").
Response failure_reply(std::string_view message);
// A missing, unknown or foreign session token.
Response session_refused_reply();
Response html_reply(std::string body, unsigned status = 200);
Response redirect_reply(std::string location);
Response transport_failure_reply(unsigned status, std::string_view message);

}  // namespace server
