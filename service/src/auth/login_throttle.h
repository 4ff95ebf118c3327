#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace auth {

// Failed sign-ins per account and per address, and the wait they earn. A few failures are free;
// after that each failure doubles the wait, up to a cap. An account's cap is short, so that
// someone guessing another's password cannot keep the real user out for long; an address's cap
// is longer, and a blocked try is neither checked nor counted.
class LoginThrottle {
  public:
    // Seconds still to wait before this name may be tried from this address; 0 when free.
    std::int64_t wait_seconds(std::string_view account, std::string_view address, std::int64_t now);
    void failed(std::string_view account, std::string_view address, std::int64_t now);
    // A right password clears the account's failures (not the address's).
    void succeeded(std::string_view account);

  private:
    struct Failures {
        int count = 0;
        std::int64_t last = 0;
        std::int64_t blocked_until = 0;
    };
    struct Rule {
        int free_failures;
        std::int64_t first_wait;
        std::int64_t longest_wait;
    };
    using Table = std::unordered_map<std::string, Failures>;

    static void count_failure(Table& table, std::string_view key, const Rule& rule,
                              std::int64_t now);
    static void forget_old(Table& table, std::int64_t now);

    std::mutex mutex_;
    Table accounts_;
    Table addresses_;
};

}  // namespace auth
