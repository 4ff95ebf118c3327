#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace netlimits {

// What the accept loop does after a failed accept. A full descriptor table fails every accept
// at once while the connection stays queued, so the loop waits before the next try (50 ms,
// doubling to 500 ms) and reports at most one line per 10 s instead of one per try.
class AcceptFailures {
  public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        std::chrono::milliseconds wait;
        std::optional<std::size_t> report;  // failures since the last report, when one is due
    };

    Step failed(Clock::time_point now);
    void succeeded() { wait_ = {}; }

  private:
    std::chrono::milliseconds wait_{};
    std::size_t unreported_ = 0;
    std::optional<Clock::time_point> last_report_;
};

}  // namespace netlimits
