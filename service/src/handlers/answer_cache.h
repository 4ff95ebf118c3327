#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace handlers {

// One computed answer kept while the data it came from keeps the same version.
class AnswerCache {
  public:
    std::string get(const std::string& version, const std::function<std::string()>& compute) {
        {
            std::lock_guard lock(mutex_);
            if (version == version_) return answer_;
        }
        std::string answer = compute();
        std::lock_guard lock(mutex_);
        version_ = version;
        answer_ = answer;
        return answer;
    }

  private:
    std::mutex mutex_;
    std::string version_;
    std::string answer_;
};

}  // namespace handlers
