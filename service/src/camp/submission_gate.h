#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Orders the calls of one camp session: a day's submission is scored under the session's lock,
// and a report asked before that submission arrived (the client does not wait for it) waits
// until it has been scored, or gives up after a while.
namespace camp {

class SubmissionGate {
  public:
    // Held while a submission of the session is scored.
    std::unique_lock<std::mutex> lock_session(const std::string& session_id);
    // Wakes every waiter after a submission.
    void submitted();
    // Under the session's lock, waits until `ready` holds or `patience` ran out; the last answer.
    bool wait_until(const std::string& session_id, const std::function<bool()>& ready,
                    std::chrono::milliseconds patience);

  private:
    std::mutex mutex_;  // guards locks_ and the condition
    std::condition_variable changed_;
    unsigned long long submissions_ = 0;  // counts submitted(), so that no wake-up is missed
    std::map<std::string, std::shared_ptr<std::mutex>> locks_;
};

}  // namespace camp
