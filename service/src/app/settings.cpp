#include "app/settings.h"

#include <charconv>
#include <sstream>

#include "core/dates.h"
#include "core/text.h"

namespace app {

namespace {

using core::Failure;

struct Option {
    std::string_view name;  // flag and config key
    std::string_view env;
};

constexpr Option kOptions[] = {
    {"listen", "CHENGYUE_LISTEN"},
    {"data-dir", "CHENGYUE_DATA_DIR"},
    {"database", "CHENGYUE_DATABASE"},
    {"client-origin", "CHENGYUE_CLIENT_ORIGINS"},
    {"public-url", "CHENGYUE_PUBLIC_URL"},
    {"threads", "CHENGYUE_THREADS"},
    {"demo", "CHENGYUE_DEMO"},
    {"demo-stocks", "CHENGYUE_DEMO_STOCKS"},
    {"demo-from", "CHENGYUE_DEMO_FROM"},
    {"today", "CHENGYUE_TODAY"},
    {"port-file", "CHENGYUE_PORT_FILE"},
    {"strategy-file", "CHENGYUE_STRATEGY_FILE"},
    {"bot-wait", "CHENGYUE_BOT_WAIT"},
    {"quit-grace", "CHENGYUE_QUIT_GRACE"},
    {"socket-idle", "CHENGYUE_SOCKET_IDLE"},
};

bool known(std::string_view name) {
    for (const auto& option : kOptions) {
        if (option.name == name) return true;
    }
    return false;
}

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto item = core::trim(text.substr(0, comma));
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

core::Status apply(ServiceSettings& settings, std::string_view name, std::string_view value) {
    const auto bad = [&] {
        return Failure{"invalid value for " + std::string(name) + ": " + std::string(value)};
    };
    if (name == "listen") {
        const auto colon = value.rfind(':');
        if (colon == std::string_view::npos) return bad();
        const auto port = integer(value.substr(colon + 1));
        if (!port || *port < 0 || *port > 65535) return bad();
        settings.listen_host = std::string(value.substr(0, colon));
        settings.listen_port = static_cast<unsigned short>(*port);
    } else if (name == "data-dir") {
        settings.data_dir = std::string(value);
    } else if (name == "database") {
        settings.database = std::string(value);
    } else if (name == "client-origin") {
        for (auto& origin : split_list(value)) settings.client_origins.push_back(std::move(origin));
    } else if (name == "public-url") {
        settings.public_url = std::string(value);
        while (!settings.public_url.empty() && settings.public_url.back() == '/')
            settings.public_url.pop_back();
    } else if (name == "threads") {
        const auto threads = integer(value);
        if (!threads || *threads < 1 || *threads > 64) return bad();
        settings.threads = *threads;
    } else if (name == "demo") {
        if (value != "on" && value != "off") return bad();
        settings.demo = value == "on";
    } else if (name == "demo-stocks") {
        const auto count = integer(value);
        if (!count || *count < 15 || *count > 1200) return bad();
        settings.demo_stocks = *count;
    } else if (name == "demo-from" || name == "today") {
        const auto date = core::parse_compact_date(value);
        if (!date || *date < 20050104) return bad();
        (name == "today" ? settings.today : settings.demo_from) = *date;
    } else if (name == "bot-wait" || name == "quit-grace") {
        const auto seconds = integer(value);
        // A bot must come before the client gives up matching at 60 s.
        const int longest = name == "bot-wait" ? 50 : 600;
        if (!seconds || *seconds < 0 || *seconds > longest) return bad();
        (name == "bot-wait" ? settings.bot_wait_seconds : settings.quit_grace_seconds) = *seconds;
    } else if (name == "socket-idle") {
        // Pings go out at half of it; a live page answers them however idle its user is.
        const auto seconds = integer(value);
        if (!seconds || *seconds < 2 || *seconds > 600) return bad();
        settings.socket_idle_seconds = *seconds;
    } else if (name == "port-file") {
        settings.port_file = std::string(value);
    } else if (name == "strategy-file") {
        settings.strategy_file = std::string(value);
    } else {
        return Failure{"unknown option " + std::string(name)};
    }
    return core::ok_status();
}

core::Status apply_config_file(ServiceSettings& settings, std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto content = core::trim(line);
        if (content.empty() || content.front() == '#') continue;
        const auto equals = content.find('=');
        if (equals == std::string_view::npos) {
            return Failure{"config line " + std::to_string(number) + ": expected key = value"};
        }
        auto status = apply(settings, core::trim(content.substr(0, equals)),
                            core::trim(content.substr(equals + 1)));
        if (!status)
            return Failure{"config line " + std::to_string(number) + ": " + status.error()};
    }
    return core::ok_status();
}

std::filesystem::path default_data_dir(const EnvLookup& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty())
        return std::filesystem::path(*xdg) / "chengyue";
    const auto home = env("HOME");
    return std::filesystem::path(home ? *home : ".") / ".local" / "share" / "chengyue";
}

std::filesystem::path default_config_file(const EnvLookup& env) {
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty()) {
        return std::filesystem::path(*xdg) / "chengyue" / "service.conf";
    }
    const auto home = env("HOME");
    return std::filesystem::path(home ? *home : ".") / ".config" / "chengyue" / "service.conf";
}

}  // namespace

core::Result<ServiceSettings> load_settings(const std::vector<std::string>& args,
                                            const EnvLookup& env, const FileReader& read_file) {
    ServiceSettings settings;
    std::vector<std::pair<std::string, std::string>> flags;
    std::optional<std::string> config_path = env("CHENGYUE_CONFIG");
    std::size_t i = 0;
    if (!args.empty() && (args[0] == "serve" || args[0] == "import" || args[0] == "help" ||
                          args[0] == "notice" || args[0] == "feedback")) {
        settings.command = args[0];
        i = 1;
    }
    for (; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            settings.command = "help";
            continue;
        }
        const bool content_command = settings.command == "notice" || settings.command == "feedback";
        if (content_command && (!arg.starts_with("--") || arg == "--important")) {
            settings.command_args.emplace_back(arg);
            continue;
        }
        if (!arg.starts_with("--")) {
            if (settings.command != "import")
                return Failure{"unexpected argument " + std::string(arg)};
            settings.import_paths.emplace_back(std::string(arg));
            continue;
        }
        arg.remove_prefix(2);
        std::string name, value;
        if (const auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        } else if (arg == "no-demo") {
            name = "demo";
            value = "off";
        } else {
            name = arg;
            if (i + 1 >= args.size()) return Failure{"missing value for --" + name};
            value = args[++i];
        }
        if (name == "config") {
            config_path = value;
            continue;
        }
        if (!known(name)) return Failure{"unknown option --" + name};
        flags.emplace_back(name, value);
    }
    const auto config_file =
        config_path ? std::filesystem::path(*config_path) : default_config_file(env);
    if (auto text = read_file(config_file)) {
        auto status = apply_config_file(settings, *text);
        if (!status) return Failure{config_file.string() + ": " + status.error()};
    } else if (config_path) {
        return Failure{"cannot read config file " + *config_path};
    }
    for (const auto& option : kOptions) {
        if (auto value = env(std::string(option.env)); value && !value->empty()) {
            auto status = apply(settings, option.name, *value);
            if (!status) return Failure{std::string(option.env) + ": " + status.error()};
        }
    }
    for (const auto& [name, value] : flags) {
        auto status = apply(settings, name, value);
        if (!status) return Failure{"--" + status.error()};
    }
    if (settings.data_dir.empty()) settings.data_dir = default_data_dir(env);
    if (settings.database.empty()) settings.database = settings.data_dir / "service.db";
    if (settings.strategy_file.empty()) settings.strategy_file = settings.data_dir / "strategy.json";
    if (settings.command == "import" && settings.import_paths.empty()) {
        return Failure{"import needs at least one CSV file or folder"};
    }
    return settings;
}

std::string usage_text() {
    return R"(usage: chengyue-service [serve] [options]
       chengyue-service import [options] FILE_OR_FOLDER...
       chengyue-service notice add [--important] TITLE SUMMARY CONTENT [options]
       chengyue-service notice list [options]
       chengyue-service notice remove ID [options]
       chengyue-service feedback list [options]

options (also CHENGYUE_* environment variables and key = value lines in the config file):
  --listen HOST:PORT        address to serve on (default 127.0.0.1:8780)
  --data-dir DIR            data folder (default $XDG_DATA_HOME/chengyue)
  --database FILE           SQLite database (default DATA_DIR/service.db)
  --client-origin ORIGIN    another client origin allowed to call and to receive logins
  --public-url URL          the service's address as browsers see it (login page links)
  --threads N               server threads (default 2)
  --no-demo, --demo on|off  fill an empty database with the generated demo market (default on)
  --demo-stocks N           size of the demo market (default 300)
  --bot-wait S              seconds a quick match waits before a bot plays (default 10)
  --quit-grace S            seconds a battle waits for a dropped player before it is a quit (default 20)
  --socket-idle S           seconds a socket may leave the service's pings unanswered before it
                            counts as dropped (default 60)
  --demo-from YYYYMMDD      first day of the demo market (default 20060104)
  --today YYYYMMDD          the date the demo market runs up to (default: today)
  --port-file FILE          write the bound port there once listening
  --strategy-file FILE      the strategy articles' lists (default DATA_DIR/strategy.json,
                            written from the shipped copy when missing)
  --config FILE             config file (default $XDG_CONFIG_HOME/chengyue/service.conf)
)";
}

}  // namespace app
