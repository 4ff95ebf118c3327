#pragma once

#include <string>
#include <variant>
#include <vector>

// A report as plain content, typeset twice: as an HTML page and as an A4 PDF.
namespace reports {

struct Paragraph {
    std::string text;
};

struct Bullets {
    std::vector<std::string> items;
};

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

struct Series {
    std::string name;
    std::string colour;  // "#rrggbb"
    std::vector<double> values;
};

// Lines over a shared axis of dates (labels), all on one value scale.
struct LineChart {
    std::vector<std::string> labels;
    std::vector<Series> series;
};

// One bar per label.
struct BarChart {
    std::vector<std::string> labels;
    std::vector<double> values;
    std::string colour;
};

using Block = std::variant<Paragraph, Bullets, Table, LineChart, BarChart>;

struct Section {
    std::string heading;
    std::vector<Block> blocks;
};

struct Document {
    std::string title;
    std::string subtitle;
    std::vector<Section> sections;
};

}  // namespace reports
