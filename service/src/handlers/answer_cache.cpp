#include "handlers/answer_cache.h"

namespace handlers {

namespace {
std::size_t size_of(const std::string& key, const std::string& answer) {
    return key.size() + answer.size();
}
}  // namespace

std::shared_ptr<const std::string> AnswerCache::get(const std::string& version,
                                                    const std::string& key,
                                                    const std::function<std::string()>& compute) {
    std::shared_ptr<const std::string> kept;
    {
        std::lock_guard lock(mutex_);
        if (version != version_) {
            forget_all();
            version_ = version;
        }
        if (const auto found = by_key_.find(key); found != by_key_.end()) {
            recent_.splice(recent_.begin(), recent_, found->second);
            kept = found->second->answer;
        }
    }
    if (kept) return kept;

    // Computed outside the lock. The version was read before the data, so an answer computed
    // while the data moved on is at least as new as its version says.
    auto answer = std::make_shared<const std::string>(compute());
    std::lock_guard lock(mutex_);
    if (version != version_ || size_of(key, *answer) > budget_ || by_key_.count(key)) {
        return answer;
    }
    recent_.push_front({key, answer});
    by_key_.emplace(key, recent_.begin());
    bytes_ += size_of(key, *answer);
    while (bytes_ > budget_) {
        bytes_ -= size_of(recent_.back().key, *recent_.back().answer);
        by_key_.erase(recent_.back().key);
        recent_.pop_back();
    }
    return answer;
}

std::size_t AnswerCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void AnswerCache::forget_all() {
    recent_.clear();
    by_key_.clear();
    bytes_ = 0;
}

}  // namespace handlers
