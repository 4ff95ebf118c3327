#include "window_geometry.h"

#include <algorithm>

namespace shell {
namespace {
constexpr double kMaxWidth = 1280, kMinWidth = 880;
constexpr double kMaxHeight = 820, kMinHeight = 600;
constexpr double kWidthMargin = 40, kHeightMargin = 56;
}  // namespace

WindowGeometry compute_window_geometry(const std::optional<WorkArea>& primary) {
    if (!primary || primary->scale <= 0) return {kMaxWidth, kMaxHeight, 0, 0};
    const double s = primary->scale;
    const double x = primary->x / s, y = primary->y / s;
    const double w = primary->width / s, h = primary->height / s;

    // min after max: on a small screen the lower bound wins.
    const double width = std::max(std::min(w - kWidthMargin, kMaxWidth), kMinWidth);
    const double height = std::max(std::min(h - kHeightMargin, kMaxHeight), kMinHeight);
    // Vertically centred as if the window were a title bar taller than its inner height.
    return {width, height, x + (w - width) * 0.5, y + (h - (kHeightMargin + height)) * 0.5};
}

}  // namespace shell
