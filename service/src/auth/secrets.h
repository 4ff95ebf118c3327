#pragma once

#include <string>
#include <string_view>

// Random identifiers and one-way hashes for codes, tokens and nonces (libsodium).
namespace auth {

// Call once before anything else here.
bool start_crypto();

// URL-safe random text carrying `bytes` random bytes (32 by default: 256 bits).
std::string random_token(std::size_t bytes = 32);
// Hex SHA-256: what the database keeps instead of a code, token or nonce.
std::string secret_hash(std::string_view secret);
// A new user's public id, shaped like the identity provider's: "o" and 27 characters.
std::string new_openid();

}  // namespace auth
