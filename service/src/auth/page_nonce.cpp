/*
 * Makes and checks signed nonces that need no storage: make signs an expiry and a random part, and
 * valid signs the same text again and compares. Both rest on the one key, so a nonce passes only
 * under the key that made it.
 */
#include "auth/page_nonce.h"

#include <sodium.h>

#include <charconv>

#include "auth/secrets.h"

namespace auth {

namespace {
constexpr std::size_t kKeyBytes = crypto_auth_hmacsha256_KEYBYTES;
constexpr std::size_t kLongestNonce = 128;
}  // namespace

PageNonces::PageNonces() : key_(kKeyBytes, '\0') { randombytes_buf(key_.data(), key_.size()); }

PageNonces::PageNonces(std::string key) : key_(std::move(key)) {}

std::string PageNonces::sign(std::string_view text) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key_.data()),
                                key_.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                                  text.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and pop_back leaves
    // 64.
    std::string hex(sizeof mac * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac, sizeof mac);
    hex.pop_back();
    return hex;
}

// "<expiry>.<random>.<signature>"
std::string PageNonces::make(std::int64_t expires_at) const {
    const std::string body = std::to_string(expires_at) + "." + random_token(12);
    return body + "." + sign(body);
}

bool PageNonces::valid(std::string_view nonce, std::int64_t now) const {
    if (nonce.size() > kLongestNonce) return false;
    // The last dot is the split, since the signature is hex and holds none.
    const auto last_dot = nonce.rfind('.');
    if (last_dot == std::string_view::npos) return false;
    const std::string_view body = nonce.substr(0, last_dot);
    const std::string expected = sign(body);
    const std::string_view given = nonce.substr(last_dot + 1);
    // sodium_memcmp takes the same time wherever the texts differ, but needs equal lengths, so the
    // size is tested first.
    if (given.size() != expected.size() ||
        sodium_memcmp(given.data(), expected.data(), expected.size()) != 0) {
        return false;
    }
    std::int64_t expires_at = 0;
    const auto first_dot = body.find('.');
    if (first_dot == std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(body.data(), body.data() + first_dot, expires_at);
    // The digits must fill the whole part before the first dot; a nonce expiring at 1000 passes at
    // 999 and fails at 1000.
    return error == std::errc() && end == body.data() + first_dot && expires_at > now;
}

}  // namespace auth
