#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace auth {

// argon2id with a random salt, in libsodium's self-describing text form.
std::optional<std::string> hash_password(std::string_view password);
bool verify_password(std::string_view stored_hash, std::string_view password);
// Spends the time of one verification, so that an unknown name answers as slowly as a known one.
void spend_verification_time(std::string_view password);

}  // namespace auth
