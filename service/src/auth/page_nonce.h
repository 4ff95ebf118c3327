#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace auth {

// The login page's nonce: its expiry and a random part, signed with a key of the service's
// (HMAC-SHA-256). Showing the page stores nothing; a form post carries the nonce back and the
// signature proves this service made it and when it runs out.
class PageNonces {
  public:
    PageNonces();  // a fresh random key; pages shown before a restart ask to be sent again
    explicit PageNonces(std::string key);

    std::string make(std::int64_t expires_at) const;
    bool valid(std::string_view nonce, std::int64_t now) const;

  private:
    std::string sign(std::string_view text) const;

    std::string key_;
};

}  // namespace auth
