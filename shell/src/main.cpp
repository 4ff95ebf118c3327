// The desktop shell: choose a loopback port, serve the client on it, open the window.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "lib/asset_tree.h"
#include "lib/loopback_server.h"
#include "lib/page_bridge_script.h"
#include "lib/port_probe.h"
#include "platform/platform.h"

namespace {

constexpr const char* kAppId = "cn.chengyue.trainer";
constexpr const char* kTitle = "澄岳训练营";

// An asset that is not found gives an empty span, and the window then keeps the toolkit's default
// icon.
std::span<const std::byte> window_icon() {
    const shell::AssetEntry* icon = shell::find_asset(shell::embedded_assets(), "static/icons/144x144.png");
    return icon ? icon->bytes : std::span<const std::byte>{};
}

// A file that cannot be read gives an empty string after the message, so startup goes on and the
// web view adds no extra script.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::cerr << "chengyue-trainer: cannot read " << path << "\n";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main() {
    const shell::PortChoice choice = shell::choose_port(shell::can_bind_loopback);
    const std::uint16_t port = choice.port;

    // Read by the server thread for the whole life of the process.
    static shell::WriteOnceSlot<shell::SaveDialogHost> app_slot;
    // Static, so both lambdas below can use it without a capture. The slot is still empty at this
    // point; the bridge holds only its address.
    static const shell::BridgeContext bridge{shell::make_bridge_token(), shell::platform::open_url, &app_slot};

    // When all ports from 18888 to 18899 refuse the probe, no server starts and the window loads
    // its page from 18888.
    if (choice.serve) {
        std::thread([port] {
            shell::LoopbackServer server(shell::embedded_assets(), bridge);
            if (server.listen(port)) server.run();  // a lost race for the port ends the thread quietly
        }).detach();
    }

    return shell::platform::run_application(kAppId, [port](shell::platform::Application& app) {
        // Filled before the window opens, so a save from its page finds the dialog host in place.
        app_slot.fill(&app);
        shell::platform::WindowOptions window;
        window.label = "main";
        window.title = kTitle;
        window.url = "http://127.0.0.1:" + std::to_string(port) + "/index.html";
        window.geometry = shell::compute_window_geometry(app.primary_work_area());
        window.min_width = shell::kMinInnerWidth;
        window.min_height = shell::kMinInnerHeight;
        // Must carry the same port and token the server uses: the script does nothing on another
        // origin, and bridge requests with another token have no effect.
        window.init_script = shell::page_bridge_script(port, bridge.token);
        window.icon_png = window_icon();
        std::string warnings;
        window.tuning = shell::read_web_view_tuning(std::getenv, &warnings);
        std::cerr << warnings;
        if (window.tuning.extra_script_path) window.extra_script = read_file(*window.tuning.extra_script_path);
        app.open_window(window);
    });
}
