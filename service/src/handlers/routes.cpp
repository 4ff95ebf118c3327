/*
 * Builds the service's router: the token and host checks are installed first, then each handler
 * group adds its own routes, and the finished router is returned by value. The checks and the
 * groups work on the same ServiceContext by reference, so it must outlive the router.
 */
#include "handlers/routes.h"

#include "handlers/accounts.h"
#include "handlers/activities.h"
#include "handlers/battles.h"
#include "handlers/content.h"
#include "handlers/feedback.h"
#include "handlers/identity.h"
#include "handlers/info_pages.h"
#include "handlers/login_flow.h"
#include "handlers/market.h"
#include "handlers/points.h"
#include "handlers/races.h"
#include "handlers/records.h"
#include "handlers/reports.h"
#include "handlers/settings.h"
#include "handlers/uploads.h"
#include "server/served_hosts.h"

namespace handlers {

server::Router make_router(ServiceContext& context) {
    server::Router router;
    // A token passes when token_user finds a user for it. That user is dropped here, so a handler
    // that needs one identifies its caller itself.
    router.check_tokens_with(
        [&context](std::string_view token) { return token_user(context, token).has_value(); });
    // served_hosts is read through context at each check, not copied here.
    router.check_hosts_with([&context](std::string_view host) {
        return server::is_served_host(host, context.served_hosts);
    });
    add_login_routes(router, context);
    add_account_routes(router, context);
    add_settings_routes(router, context);
    add_record_routes(router, context);
    add_report_routes(router, context);
    add_market_routes(router, context);
    add_content_routes(router, context);
    add_points_routes(router, context);
    add_info_page_routes(router, context);
    add_upload_routes(router, context);
    add_feedback_routes(router, context);
    add_activity_routes(router, context);
    add_battle_routes(router, context);
    add_race_routes(router, context);
    return router;
}

}  // namespace handlers
