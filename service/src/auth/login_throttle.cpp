#include "auth/login_throttle.h"

#include <algorithm>

#include "core/text.h"

namespace auth {

namespace {

constexpr int kAccountFreeFailures = 5;
constexpr int kAddressFreeFailures = 20;
// Failures are forgotten after this long without another.
constexpr std::int64_t kMemorySeconds = 15 * 60;
// Beyond this many tracked names or addresses, the forgotten ones are swept.
constexpr std::size_t kMostTracked = 10000;

}  // namespace

std::int64_t LoginThrottle::wait_seconds(std::string_view account, std::string_view address,
                                         std::int64_t now) {
    std::lock_guard lock(mutex_);
    std::int64_t until = 0;
    if (const auto it = accounts_.find(core::ascii_lower(account)); it != accounts_.end())
        until = it->second.blocked_until;
    if (const auto it = addresses_.find(std::string(address)); it != addresses_.end())
        until = std::max(until, it->second.blocked_until);
    return std::max<std::int64_t>(0, until - now);
}

void LoginThrottle::failed(std::string_view account, std::string_view address, std::int64_t now) {
    static constexpr Rule kAccount{kAccountFreeFailures, 15, 2 * 60};
    // Every local program shares the loopback address, so its cap, too, keeps nobody out long.
    static constexpr Rule kAddress{kAddressFreeFailures, 30, 5 * 60};
    std::lock_guard lock(mutex_);
    count_failure(accounts_, core::ascii_lower(account), kAccount, now);
    count_failure(addresses_, address, kAddress, now);
}

void LoginThrottle::succeeded(std::string_view account) {
    std::lock_guard lock(mutex_);
    accounts_.erase(core::ascii_lower(account));
}

void LoginThrottle::count_failure(Table& table, std::string_view key, const Rule& rule,
                                  std::int64_t now) {
    if (table.size() >= kMostTracked) forget_old(table, now);
    auto& failures = table[std::string(key)];
    if (now - failures.last > kMemorySeconds) failures = {};
    failures.count += 1;
    failures.last = now;
    const int over = failures.count - rule.free_failures;
    if (over <= 0) return;
    const std::int64_t wait =
        std::min(rule.longest_wait, rule.first_wait << std::min(over - 1, 20));
    failures.blocked_until = now + wait;
}

void LoginThrottle::forget_old(Table& table, std::int64_t now) {
    std::erase_if(table, [now](const auto& entry) {
        return now - entry.second.last > kMemorySeconds && entry.second.blocked_until <= now;
    });
    // Still full: names tried once each by someone enumerating them; start afresh.
    if (table.size() >= kMostTracked) table.clear();
}

}  // namespace auth
