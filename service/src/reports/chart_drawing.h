#pragma once

#include <string>
#include <vector>

#include "reports/document.h"

// A chart laid out once in points, then drawn as SVG for the page and with cairo for the PDF.
namespace reports {

struct Point {
    double x = 0;
    double y = 0;
};

struct Polyline {
    std::string colour;
    std::vector<Point> points;
};

struct Box {
    std::string colour;
    double x = 0, y = 0, width = 0, height = 0;
};

struct Label {
    std::string text;
    double x = 0, y = 0;
    bool centred = false;
    std::string colour = "#666666";
};

struct Drawing {
    double width = 0;
    double height = 0;
    std::vector<Polyline> grid;  // thin lines
    std::vector<Polyline> lines;
    std::vector<Box> boxes;
    std::vector<Label> labels;  // font size 9
};

Drawing draw_chart(const LineChart& chart, double width, double height);
Drawing draw_chart(const BarChart& chart, double width, double height);

}  // namespace reports
