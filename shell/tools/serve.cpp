// Serves the embedded client like the shell does, without a window: for browser tests.
// The save dialog is stood in for by a folder, and opened addresses are printed.
#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "../src/lib/asset_tree.h"
#include "../src/lib/loopback_server.h"
#include "../src/lib/page_bridge_script.h"

namespace {

class FolderDialogs final : public shell::SaveDialogHost {
  public:
    explicit FolderDialogs(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> downloads_folder() override { return folder_; }
    std::optional<std::filesystem::path> ask_save_path(
        const shell::SaveDialogRequest& request) override {
        // std::endl flushes, so a test reading this output through a pipe sees the line at once.
        std::cout << "save " << request.file_name
                  << " filter=" << (request.filter ? request.filter->label : "") << std::endl;
        return folder_ / request.file_name;
    }

  private:
    std::filesystem::path folder_;
};

// Accepts plain decimal digits from 0 to 65535 and nothing else. "80x" fails because parsing stops
// before the end, "65536" by the range check, and an empty text or a number too big for unsigned
// through `ec`.
std::optional<std::uint16_t> parse_port(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

constexpr const char* kUsage =
    "Usage: chengyue-serve [--port N] [--save-dir DIR] [--script-out FILE]\n"
    "Serves the embedded client on 127.0.0.1 like the shell, without a window.\n"
    "  --port N           port to listen on (default 0: the system chooses)\n"
    "  --save-dir DIR     folder that saves through \"/__save\" go to (default .)\n"
    "  --script-out FILE  write the page bridge script for this run to FILE\n"
    "  --help             print this and exit\n";

// Returns the exit status for main to pass on: 2 for a wrong command line, against 1 when the port
// cannot be bound.
int usage_error(const std::string& message) {
    std::cerr << "chengyue-serve: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint16_t> port = 0;
    std::string save_dir = ".", script_out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Unknown names are refused before a value is looked for, so the branches below can treat
        // the last case as --script-out.
        if (flag != "--port" && flag != "--save-dir" && flag != "--script-out")
            return usage_error("unknown option " + std::string(flag));
        if (i + 1 == argc) return usage_error(std::string(flag) + " needs a value");
        // Steps over the value, so the loop goes on with the next option.
        const std::string value = argv[++i];
        if (flag == "--port")
            port = parse_port(value);
        else if (flag == "--save-dir")
            save_dir = value;
        else
            script_out = value;
        // The port starts as 0, so it is empty only after a --port value that did not parse.
        if (!port) return usage_error("not a port: " + value);
    }
    // The slot keeps a pointer to the dialogs and the bridge one to the slot, so they are declared
    // in this order and outlive the server.
    FolderDialogs dialogs(save_dir);
    shell::WriteOnceSlot<shell::SaveDialogHost> slot;
    slot.fill(&dialogs);
    const shell::BridgeContext bridge{
        shell::make_bridge_token(),
        [](const std::string& url) { std::cout << "open " << url << std::endl; }, &slot};
    shell::LoopbackServer server(shell::embedded_assets(), bridge);
    if (!server.listen(*port)) {
        std::cerr << "serve: cannot bind 127.0.0.1:" << *port << "\n";
        return 1;
    }
    // The script needs the real port, known only after listen(). The temporary stream closes at
    // the end of this statement, so the file is complete before "listening" is printed and a
    // caller can wait for that line.
    if (!script_out.empty())
        std::ofstream(script_out) << shell::page_bridge_script(server.port(), bridge.token);
    std::cout << "listening " << server.port() << std::endl;
    // Serves on the main thread and keeps the program alive until it returns.
    server.run();
}
