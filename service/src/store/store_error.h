#pragma once

#include <stdexcept>

namespace store {

// The database itself failed (disk full, corrupt file, lock held too long). Not an expected
// outcome of a call: it crosses the handlers and is answered by the server as a service failure.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace store
