/*
 * Gives tests blocking HTTP calls to a service on loopback, with the status, headers and body
 * returned as one value. The get and post helpers are thin layers over http_request. Extra headers
 * are applied last in all of them, so they can replace the content type a helper chose.
 */
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace service_test {

struct HttpResult {
    unsigned status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    nlohmann::json json() const;  // null when the body is not JSON
    std::string header(const std::string& name) const;
};

// One request on its own connection to 127.0.0.1:port.
HttpResult http_request(unsigned short port, const std::string& method, const std::string& target,
                        const std::string& body = "", const std::string& content_type = "",
                        const std::map<std::string, std::string>& headers = {});

HttpResult http_get(unsigned short port, const std::string& target,
                    const std::map<std::string, std::string>& headers = {});
HttpResult post_json(unsigned short port, const std::string& target, const nlohmann::json& body,
                     const std::map<std::string, std::string>& headers = {});
HttpResult post_form(unsigned short port, const std::string& target,
                     const std::map<std::string, std::string>& fields,
                     const std::map<std::string, std::string>& headers = {});

// Pairs come out in name order, as the map holds them; an empty map gives an empty body.
std::string form_encode(const std::map<std::string, std::string>& fields);

}  // namespace service_test
