/*
 * Resolves a session token to its user and checks that the call names that same user.
 * identify_caller builds on session_user, which builds on token_user; handlers test user and
 * otherwise send refusal.
 */
#include "handlers/identity.h"

#include "auth/secrets.h"

namespace handlers {

namespace {
constexpr std::size_t kLongestToken = 256;
}

std::optional<store::UserRecord> token_user(ServiceContext& context, std::string_view token) {
    // Bounds the work before hashing. The store is asked by hash and never sees the raw token.
    if (token.empty() || token.size() > kLongestToken) return std::nullopt;
    return context.store.accounts->find_session_user(auth::secret_hash(token), context.now());
}

std::optional<store::UserRecord> session_user(ServiceContext& context,
                                              const server::Request& request) {
    return token_user(context, request.session_token);
}

Caller identify_caller(ServiceContext& context, const server::Request& request,
                       std::string_view user_field) {
    const auto named = request.fields.text(user_field);
    if (!named || named->empty()) {
        return {std::nullopt, server::failure_reply("缺少用户标识 " + std::string(user_field))};
    }
    auto user = session_user(context, request);
    // A dead token and another user's name get the same answer.
    if (!user || user->openid != *named) return {std::nullopt, server::session_refused_reply()};
    return {std::move(user), {}};
}

}  // namespace handlers
