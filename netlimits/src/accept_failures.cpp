/*
 * Turns a run of failed accepts into a growing pause and a rationed report; a success resets the
 * pause but leaves the report timer and its count running.
 */
#include "accept_failures.h"

#include <algorithm>

namespace netlimits {

namespace {

constexpr std::chrono::milliseconds kFirstWait{50};
constexpr std::chrono::milliseconds kLongestWait{500};
constexpr std::chrono::seconds kReportInterval{10};

}  // namespace

AcceptFailures::Step AcceptFailures::failed(Clock::time_point now) {
    wait_ = wait_ == std::chrono::milliseconds{} ? kFirstWait : std::min(wait_ * 2, kLongestWait);
    ++unreported_;
    Step step{wait_, std::nullopt};
    // The first failure ever is reported at once, since no earlier report exists.
    if (!last_report_ || now - *last_report_ >= kReportInterval) {
        step.report = unreported_;
        unreported_ = 0;
        last_report_ = now;
    }
    return step;
}

}  // namespace netlimits
