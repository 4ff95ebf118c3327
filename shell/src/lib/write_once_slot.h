#pragma once

#include <atomic>

namespace shell {

// A process-wide cell written once on one thread and read on others without a lock.
template <class T>
class WriteOnceSlot {
public:
    // Returns false (and keeps the first value) when the slot is already filled.
    bool fill(T* value) {
        T* expected = nullptr;
        return slot_.compare_exchange_strong(expected, value, std::memory_order_release,
                                             std::memory_order_relaxed);
    }
    T* get() const { return slot_.load(std::memory_order_acquire); }

private:
    std::atomic<T*> slot_{nullptr};
};

}  // namespace shell
