#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/content_command.h"
#include "app/import_command.h"
#include "app/serve.h"
#include "app/settings.h"
#include "auth/secrets.h"

namespace {

std::optional<std::string> environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (!auth::start_crypto()) {
        std::fputs("chengyue-service: libsodium failed to start\n", stderr);
        return 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto settings = app::load_settings(args, environment, read_text_file);
    if (!settings) {
        std::fprintf(stderr, "chengyue-service: %s\n\n%s", settings.error().c_str(),
                     app::usage_text().c_str());
        return 2;
    }
    if (settings->command == "help") {
        std::fputs(app::usage_text().c_str(), stdout);
        return 0;
    }
    if (settings->command == "import") return app::run_import(*settings);
    if (settings->command == "notice" || settings->command == "feedback") {
        return app::run_content_command(*settings, stdout, stderr);
    }
    return app::serve(*settings);
}
