/*
 * Turns chart data into a Drawing: coloured lines, boxes and labels placed in points, with y
 * growing downwards. Each draw_chart finds the value range, builds a Scale from it, adds the grid
 * and then places the data through that same Scale, so that grid and data agree. A chart with no
 * values gives a Drawing that has its size and nothing else.
 */
#include "reports/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reports {

namespace {

constexpr double kLeft = 44, kRight = 12, kTop = 22, kBottom = 22;
constexpr int kGridLines = 4;
constexpr const char* kGrid = "#e5e5e5";

std::string axis_text(double value) {
    // From 100 up the decimal is dropped, which keeps the text short enough for the left margin.
    char text[32];
    std::snprintf(text, sizeof text, std::abs(value) >= 100 ? "%.0f" : "%.1f", value);
    return text;
}

struct Scale {
    double low, high, top, bottom;
    // Flips the axis, since larger values sit higher on the page: on a 0 to 100 scale between top
    // 22 and bottom 178, 25 lands at 139. high must differ from low, or this divides by zero.
    double y(double v) const { return bottom - (v - low) / (high - low) * (bottom - top); }
};

Scale scale_of(double low, double high, double top, double bottom) {
    // A flat series has no height to scale by, so it gets one unit each way and runs through the
    // middle.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    // Keeps the lines off the plot's edges: 90 to 110 becomes 89 to 111.
    const double pad = (high - low) * 0.05;
    return {low - pad, high + pad, top, bottom};
}

void add_grid(Drawing& d, const Scale& s) {
    for (int i = 0; i <= kGridLines; ++i) {
        const double v = s.low + (s.high - s.low) * i / kGridLines;
        const double y = s.y(v);
        d.grid.push_back({kGrid, {{kLeft, y}, {d.width - kRight, y}}});
        d.labels.push_back({axis_text(v), 2, y + 3});
    }
}

}  // namespace

Drawing draw_chart(const LineChart& chart, double width, double height) {
    Drawing d{width, height, {}, {}, {}, {}};
    double low = INFINITY, high = -INFINITY;
    for (const auto& s : chart.series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // low is still infinite when no series holds a value.
    if (!std::isfinite(low)) return d;
    const Scale scale = scale_of(low, high, kTop, height - kBottom);
    add_grid(d, scale);
    const double plot = width - kLeft - kRight;
    const std::size_t n = chart.labels.size();
    // A single label has no interval to divide by and sits in the middle.
    auto x_of = [&](std::size_t i) { return kLeft + (n > 1 ? plot * i / (n - 1) : plot / 2); };
    double legend_x = kLeft;
    for (const auto& s : chart.series) {
        Polyline line{s.colour, {}};
        // Values beyond the last label have no place on the x axis and are left out.
        for (std::size_t i = 0; i < s.values.size() && i < n; ++i)
            line.points.push_back({x_of(i), scale.y(s.values[i])});
        d.lines.push_back(std::move(line));
        d.boxes.push_back({s.colour, legend_x, 8, 14, 3});
        d.labels.push_back({s.name, legend_x + 18, 12, false, "#333333"});
        legend_x += 110;
    }
    if (n > 0) {
        d.labels.push_back({chart.labels.front(), kLeft, height - 6});
        if (n > 1) d.labels.push_back({chart.labels.back(), width - kRight - 60, height - 6});
    }
    return d;
}

Drawing draw_chart(const BarChart& chart, double width, double height) {
    Drawing d{width, height, {}, {}, {}, {}};
    const std::size_t n = chart.values.size();
    if (n == 0) return d;
    // The floor of 1 keeps the scale from collapsing when each count is 0; the extra tenth leaves
    // room for the number above the tallest bar.
    const double high = std::max(1.0, *std::max_element(chart.values.begin(), chart.values.end()));
    const Scale scale{0, high * 1.1, kTop, height - kBottom};
    add_grid(d, scale);
    const double slot = (width - kLeft - kRight) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = kLeft + slot * static_cast<double>(i);
        const double top = scale.y(chart.values[i]);
        d.boxes.push_back({chart.colour, x + slot * 0.2, top, slot * 0.6, scale.y(0) - top});
        d.labels.push_back({std::to_string(std::llround(chart.values[i])), x + slot / 2, top - 4, true,
                            "#333333"});
        // labels needs at least as many entries as values, as it is indexed by the same i.
        d.labels.push_back({chart.labels[i], x + slot / 2, height - 6, true});
    }
    return d;
}

}  // namespace reports
