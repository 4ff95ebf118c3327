#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace handlers {

// Finished answers by request, for as long as the stored data keeps the same version: the least
// recently used go first once the answers pass a byte budget, and all go when the version moves.
class AnswerCache {
  public:
    explicit AnswerCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

    // The answer kept for key, or compute's, kept when it fits the budget. Shared, so that
    // sending a kept answer copies nothing.
    std::shared_ptr<const std::string> get(const std::string& version, const std::string& key,
                    const std::function<std::string()>& compute);

    std::size_t bytes() const;  // of the keys and answers kept

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<const std::string> answer;
    };
    void forget_all();  // with mutex_ held

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::string version_;
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> by_key_;
    std::size_t bytes_ = 0;
};

}  // namespace handlers
