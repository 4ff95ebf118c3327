// Serves the embedded client like the shell does, without a window: for browser tests.
// The save dialog is stood in for by a folder, and opened addresses are printed.
#include <cstdlib>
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
    std::optional<std::filesystem::path> ask_save_path(const shell::SaveDialogRequest& request) override {
        std::cout << "save " << request.file_name << " filter="
                  << (request.filter ? request.filter->label : "") << std::endl;
        return folder_ / request.file_name;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 0;
    std::string save_dir = ".", script_out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "--port") port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (flag == "--save-dir") save_dir = argv[i + 1];
        else if (flag == "--script-out") script_out = argv[i + 1];
    }
    FolderDialogs dialogs(save_dir);
    shell::WriteOnceSlot<shell::SaveDialogHost> slot;
    slot.fill(&dialogs);
    const shell::BridgeContext bridge{shell::make_bridge_token(),
                                      [](const std::string& url) { std::cout << "open " << url << std::endl; },
                                      &slot};
    shell::LoopbackServer server(shell::embedded_assets(), bridge);
    if (!server.listen(port)) {
        std::cerr << "serve: cannot bind 127.0.0.1:" << port << "\n";
        return 1;
    }
    if (!script_out.empty()) std::ofstream(script_out) << shell::page_bridge_script(server.port(), bridge.token);
    std::cout << "listening " << server.port() << std::endl;
    server.run();
}
