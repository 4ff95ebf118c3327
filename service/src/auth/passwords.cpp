/*
 * Hashes and checks passwords with libsodium, at one fixed cost for new hashes.
 */
#include "auth/passwords.h"

#include <sodium.h>

namespace auth {

namespace {
// libsodium's interactive level: about 64 MiB and a tenth of a second per try.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
}  // namespace

std::optional<std::string> hash_password(std::string_view password) {
    char text[crypto_pwhash_STRBYTES];
    // libsodium fails here when it cannot get the memory, so callers must handle nullopt.
    if (crypto_pwhash_str_alg(text, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(text);
}

bool verify_password(std::string_view stored_hash, std::string_view password) {
    // The C call needs a closing NUL, which a string_view does not promise. Salt and limits are
    // read from the hash itself, so hashes made with other limits still verify.
    const std::string hash(stored_hash);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void spend_verification_time(std::string_view password) { (void)hash_password(password); }

}  // namespace auth
