#include "app/serve.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "activities/strategy_articles.h"
#include "core/dates.h"
#include "core/log.h"
#include "handlers/routes.h"
#include "handlers/user_record.h"
#include "market/demo_market.h"
#include "realtime/battle_window.h"
#include "realtime/hub.h"
#include "server/served_hosts.h"
#include "server/server.h"
#include "store/store_error.h"

namespace app {

namespace {

bool write_port_file(const std::filesystem::path& path, unsigned short port) {
    const auto temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary);
        out << port << '\n';
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);  // readers never see a half-written file
    return !ec;
}

}  // namespace

int serve(const ServiceSettings& settings) {
    try {
        store::Store store = store::open_sqlite_store(settings.database);
        logs::info("database_open", {{"path", settings.database.string()}});
        if (settings.demo) {
            market::prepare_demo_market(*store.market,
                                        {settings.demo_stocks, settings.demo_from,
                                         settings.today ? settings.today : core::local_today()});
        }
        handlers::ServiceContext context{store,
                                         settings.public_url,
                                         settings.client_origins,
                                         [] { return std::int64_t(std::time(nullptr)); },
                                         {},
                                         settings.data_dir / "uploads",
                                         settings.strategy_file};
        activities::provide_strategy_file(settings.strategy_file);
        realtime::Hub hub(
            {.bot_wait = settings.bot_wait_seconds * 1000LL,
             .quit_grace = settings.quit_grace_seconds * 1000LL,
             .socket_idle = settings.socket_idle_seconds * 1000LL},
            [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            },
            [&store] { return realtime::choose_window(*store.market); },
            [&store](const store::BattleResult& result) { store.battles->save_result(result); });
        context.hub = &hub;
        if (const int ended = realtime::end_interrupted_races(*store.races, context.now()))
            logs::info("races_interrupted", {{"count", std::to_string(ended)}});
        hub.enable_races({store.races.get(),
                          [&store](const store::RaceRoom& room) {
                              return realtime::choose_race_window(*store.market, room);
                          },
                          [](const std::string& openid) {
                              const auto bot = handlers::bot_profile_json(openid);
                              return store::NewRaceMember{0, openid, bot["nickname"], bot["avatar_url"]};
                          }});
        // Handlers read the context when called, so the public address can follow the bind.
        server::Server server(handlers::make_router(context),
                              server::CorsPolicy(settings.client_origins));
        auto port = server.bind(settings.listen_host, settings.listen_port);
        if (!port) {
            logs::error("listen_failed", {{"reason", port.error()}});
            return 1;
        }
        if (context.public_url.empty()) {
            context.public_url = "http://" + settings.listen_host + ":" + std::to_string(*port);
        }
        context.served_hosts =
            server::served_hosts(settings.listen_host, *port, context.public_url);
        logs::info("listening", {{"address", settings.listen_host + ":" + std::to_string(*port)},
                                 {"public_url", context.public_url}});
        if (!settings.port_file.empty() && !write_port_file(settings.port_file, *port)) {
            logs::error("port_file_failed", {{"path", settings.port_file.string()}});
            return 1;
        }
        server.every(std::chrono::milliseconds(500), [&hub] { hub.tick(); });
        server.run(settings.threads);
        logs::info("stopped");
        logs::flush();
        return 0;
    } catch (const store::StoreError& error) {
        logs::error("database_failed", {{"reason", error.what()}});
        return 1;
    }
}

}  // namespace app
