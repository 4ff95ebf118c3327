#pragma once

// The one interface between the shell and the desktop: window, web view, dialogs, URL opening.
// A backend file per platform implements it; nothing else in the shell includes a GUI header.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "../lib/bridge.h"
#include "../lib/web_view_tuning.h"
#include "../lib/window_geometry.h"

namespace shell::platform {

struct WindowOptions {
    std::string label;  // "main"
    std::string title;
    std::string url;
    WindowGeometry geometry;
    double min_width = 0, min_height = 0;
    std::string init_script;             // main frame, before page scripts, on every load
    std::string extra_script;            // after init_script; empty in normal use
    WebViewTuning tuning;
    std::span<const std::byte> icon_png;  // empty: the toolkit's default icon
};

// The running application: the value of the application-handle slot.
class Application : public SaveDialogHost {
public:
    // The work area of the monitor that contains the screen origin, in device pixels.
    virtual std::optional<WorkArea> primary_work_area() = 0;
    // Opens the window with its web view, the bridge script and the native download handler.
    virtual void open_window(const WindowOptions& options) = 0;
};

// Builds the runtime, calls `setup` once on the main thread when it is ready, and runs until the
// last window is closed. Returns the process exit status.
int run_application(const std::string& app_id, const std::function<void(Application&)>& setup);

// Hands the address to the desktop's default handler as one argument; never waits for it.
void open_url(const std::string& url);

}  // namespace shell::platform
