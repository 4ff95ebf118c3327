#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// The Host values this service answers to: its listen address, the loopback names when it
// listens on loopback or on every interface, and the authority of its public address. A page of
// another site that points its own name at this machine (DNS rebinding) sends that name as Host
// and is refused.
std::vector<std::string> served_hosts(std::string_view listen_host, unsigned short port,
                                      std::string_view public_url);
bool is_served_host(std::string_view host, const std::vector<std::string>& served);

}  // namespace server
