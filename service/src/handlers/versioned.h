#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace handlers {

// One value made from the stored data, kept while the data keeps the same version. Made under
// the lock, so that callers who find it stale wait for one making instead of each making it.
template <class T>
class Versioned {
  public:
    std::shared_ptr<const T> get(const std::string& version, const std::function<T()>& make) {
        std::lock_guard lock(mutex_);
        if (!value_ || version != version_) {
            value_ = std::make_shared<const T>(make());
            version_ = version;
        }
        return value_;
    }

  private:
    std::mutex mutex_;
    std::string version_;
    std::shared_ptr<const T> value_;
};

}  // namespace handlers
