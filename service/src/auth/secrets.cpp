/*
 * Makes random tokens and public ids and hashes secrets, with libsodium turning the bytes into
 * text.
 */
#include "auth/secrets.h"

#include <sodium.h>

#include <vector>

namespace auth {

// sodium_init gives 0 the first time, 1 when already done and -1 on failure, so a repeated call
// still counts as success.
bool start_crypto() { return sodium_init() >= 0; }

std::string random_token(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    std::string text(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                     '\0');
    sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length counts the closing NUL; 32 bytes leave 43 characters.
    text.resize(text.find('\0'));
    return text;
}

std::string secret_hash(std::string_view secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size());
    std::string hex(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    return hex;
}

// 20 bytes encode to exactly 27 characters, so the cut loses nothing.
std::string new_openid() { return "o" + random_token(20).substr(0, 27); }

}  // namespace auth
