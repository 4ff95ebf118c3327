#pragma once

#include <string>

#include "server/response.h"

namespace server {

// Writes the status line and header fields of an HTTP/1.1 answer into head (replacing what it
// held, keeping its capacity): the fixed fields, the answer's own, the body's length, and
// "Connection: close" unless the connection stays open.
void write_head(std::string& head, const Response& response, bool keep_alive);

}  // namespace server
