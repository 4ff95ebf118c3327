#pragma once

#include <optional>

namespace shell {

// A monitor's work area in device pixels and its scale (dots per inch / 96).
struct WorkArea {
    double x = 0, y = 0, width = 0, height = 0;
    double scale = 1.0;
};

// Inner size and position of the window, in logical pixels.
struct WindowGeometry {
    double width = 0, height = 0, left = 0, top = 0;
    bool operator==(const WindowGeometry&) const = default;
};

inline constexpr double kMinInnerWidth = 880;
inline constexpr double kMinInnerHeight = 560;

// Centres a window of bounded size in the work area; the fallback when there is no monitor.
WindowGeometry compute_window_geometry(const std::optional<WorkArea>& primary);

}  // namespace shell
