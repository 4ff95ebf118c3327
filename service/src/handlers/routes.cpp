#include "handlers/routes.h"

#include "handlers/accounts.h"
#include "handlers/content.h"
#include "handlers/info_pages.h"
#include "handlers/login_flow.h"
#include "handlers/market.h"
#include "handlers/records.h"
#include "handlers/settings.h"

namespace handlers {

server::Router make_router(ServiceContext& context) {
    server::Router router;
    add_login_routes(router, context);
    add_account_routes(router, context);
    add_settings_routes(router, context);
    add_record_routes(router, context);
    add_market_routes(router, context);
    add_content_routes(router, context);
    add_info_page_routes(router, context);
    return router;
}

}  // namespace handlers
