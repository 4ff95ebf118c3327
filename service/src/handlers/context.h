#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"

namespace realtime {
class Hub;
}

namespace handlers {

// What every handler may reach: the storage and the few settings that shape answers.
struct ServiceContext {
    store::Store& store;
    std::string public_url;  // "http://127.0.0.1:8780", for addresses the browser opens
    std::vector<std::string> client_origins;
    std::function<std::int64_t()> now;      // unix seconds
    std::vector<std::string> served_hosts;  // the Host values calls may carry (set once bound)
    realtime::Hub* hub = nullptr;            // the battle sockets' state; none: no sockets
};

}  // namespace handlers
