/*
 * Keeps one mutex per session id, created on first use, and a shared counter of submissions. A
 * waiter rechecks its condition under its session's lock whenever the counter has moved, whichever
 * session moved it, until the deadline passes.
 */
#include "camp/submission_gate.h"

namespace camp {

std::unique_lock<std::mutex> SubmissionGate::lock_session(const std::string& session_id) {
    std::shared_ptr<std::mutex> session;
    {
        std::lock_guard guard(mutex_);
        auto& slot = locks_[session_id];
        if (!slot) slot = std::make_shared<std::mutex>();
        session = slot;
    }
    // The map keeps the mutex alive: sessions are few and never forgotten while the service runs.
    return std::unique_lock<std::mutex>(*session);
}

void SubmissionGate::submitted() {
    {
        std::lock_guard guard(mutex_);
        ++submissions_;
    }
    changed_.notify_all();
}

bool SubmissionGate::wait_until(const std::string& session_id, const std::function<bool()>& ready,
                                std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Read before ready() runs, so a submission landing between that check and the wait below
        // still ends the wait.
        unsigned long long seen = 0;
        {
            std::lock_guard guard(mutex_);
            seen = submissions_;
        }
        {
            auto session = lock_session(session_id);
            if (ready()) return true;
        }
        std::unique_lock guard(mutex_);
        if (!changed_.wait_until(guard, deadline, [&] { return submissions_ != seen; })) {
            // lock_session takes mutex_ itself; still holding it here would deadlock.
            guard.unlock();
            auto session = lock_session(session_id);
            return ready();
        }
    }
}

}  // namespace camp
