#pragma once

// How the window's web view renders, chosen from the environment so that a machine with a GPU (or
// a benchmark comparing the choices) can override the default made for software GL.

#include <functional>
#include <optional>
#include <string>

namespace shell {

enum class Compositing { kNever, kOnDemand, kAlways };

struct WebViewTuning {
    Compositing compositing = Compositing::kNever;
    // Unset: WebKit's own default for 2D canvas acceleration.
    std::optional<bool> canvas_acceleration;
    // A script file added to every page load (benchmarks record step times with it).
    std::optional<std::string> extra_script_path;
};

// Reads CHENGYUE_COMPOSITING ("never", "on-demand", "always"), CHENGYUE_CANVAS_ACCELERATION ("0",
// "1") and CHENGYUE_EXTRA_SCRIPT (a file path) through `getenv`; unknown values keep the default
// and are named in `warnings`.
WebViewTuning read_web_view_tuning(const std::function<const char*(const char*)>& getenv,
                                   std::string* warnings = nullptr);

}  // namespace shell
