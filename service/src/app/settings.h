#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace app {

struct ServiceSettings {
    std::string command = "serve";  // "serve", "import", "notice", "feedback" or "help"
    std::string listen_host = "127.0.0.1";
    unsigned short listen_port = 8780;
    std::filesystem::path data_dir;
    std::filesystem::path database;
    std::vector<std::string> client_origins;
    std::string public_url;  // how browsers reach this service; default http://host:port
    int threads = 2;
    bool demo = true;
    int demo_stocks = 300;
    int demo_from = 20060104;
    int today = 0;  // 0: the machine's local date
    int bot_wait_seconds = 10;
    int quit_grace_seconds = 20;
    int socket_idle_seconds = 60;
    std::filesystem::path port_file;
    std::filesystem::path strategy_file;  // default DATA_DIR/strategy.json
    std::vector<std::filesystem::path> import_paths;
    std::vector<std::string> command_args;  // what follows "notice" or "feedback"
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
using FileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Defaults, then the config file, then the environment, then the flags: the later wins.
core::Result<ServiceSettings> load_settings(const std::vector<std::string>& args,
                                            const EnvLookup& env, const FileReader& read_file);

std::string usage_text();

}  // namespace app
