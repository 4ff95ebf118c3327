/*
 * Builds the report's web page as one string, appended from top to bottom: head with inline
 * styles, title banner, sections and a closing notice. report_html walks the sections and hands
 * each block to BlockHtml, which writes into that same string. Chart blocks go through draw_chart
 * first, and svg_of turns the resulting shapes into inline SVG. Text taken from the document or a
 * drawing passes through e before it joins the markup, and coordinates pass through num.
 */
#include "reports/report_html.h"

#include <cstdio>

#include "core/text.h"
#include "reports/chart_drawing.h"

namespace reports {

namespace {

// Drawing units handed to draw_chart, not screen pixels. The svg style rule fits the picture to
// its column and keeps the proportions, so a 680 by 240 drawing in a 340 pixel column is 120
// pixels high.
constexpr double kChartWidth = 680, kChartHeight = 240;

constexpr const char* kStyle =
    "body{font-family:\"Noto Sans CJK SC\",\"PingFang SC\",\"Microsoft YaHei\",sans-serif;margin:0;"
    "background:#f5f7fb;color:#333;line-height:1.7}"
    "main{max-width:760px;margin:0 auto;padding:20px 16px 40px}"
    "header{background:#1a6df8;color:#fff;border-radius:12px;padding:18px 20px;margin-bottom:16px}"
    "h1{font-size:22px;margin:0}header p{margin:4px 0 0;font-size:13px;opacity:.9}"
    "section{background:#fff;border-radius:12px;padding:14px 18px;margin-bottom:14px}"
    "h2{font-size:17px;color:#1a6df8;margin:0 0 8px}p{margin:6px 0;font-size:14px}"
    "table{width:100%;border-collapse:collapse;font-size:13px}"
    "th,td{border-bottom:1px solid #eee;padding:6px 4px;text-align:left}th{color:#888;font-weight:600}"
    "ol{margin:4px 0;padding-left:22px;font-size:14px}li{margin:6px 0}"
    "svg{width:100%;height:auto;display:block;margin:8px 0}";

std::string e(std::string_view text) { return core::html_escape(text); }

std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string svg_of(const Drawing& d) {
    std::string out = "<svg viewBox=\"0 0 " + num(d.width) + " " + num(d.height) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"9\">";
    auto polyline = [&](const Polyline& line, const char* width) {
        out += "<polyline fill=\"none\" stroke=\"" + e(line.colour) + "\" stroke-width=\"" + width +
               "\" points=\"";
        for (const auto& p : line.points) out += num(p.x) + "," + num(p.y) + " ";
        out += "\"/>";
    };
    // SVG paints in document order: the grid goes first, lines and boxes lie over it, and labels
    // come last so that no shape covers them.
    for (const auto& line : d.grid) polyline(line, "0.5");
    for (const auto& line : d.lines) polyline(line, "1.5");
    for (const auto& box : d.boxes) {
        out += "<rect x=\"" + num(box.x) + "\" y=\"" + num(box.y) + "\" width=\"" + num(box.width) +
               "\" height=\"" + num(box.height) + "\" fill=\"" + e(box.colour) + "\"/>";
    }
    for (const auto& label : d.labels) {
        // In SVG, y is the text's baseline. The middle anchor makes x the centre of the text
        // instead of its start.
        out += "<text x=\"" + num(label.x) + "\" y=\"" + num(label.y) + "\" fill=\"" +
               e(label.colour) + "\"" + (label.centred ? " text-anchor=\"middle\"" : "") + ">" +
               e(label.text) + "</text>";
    }
    return out + "</svg>";
}

struct BlockHtml {
    // A reference, so the short-lived visitor made for each block still appends to the page that
    // report_html is building.
    std::string& out;
    void operator()(const Paragraph& p) { out += "<p>" + e(p.text) + "</p>"; }
    void operator()(const Bullets& b) {
        out += "<ol>";
        for (const auto& item : b.items) out += "<li>" + e(item) + "</li>";
        out += "</ol>";
    }
    void operator()(const Table& t) {
        out += "<table><thead><tr>";
        for (const auto& h : t.header) out += "<th>" + e(h) + "</th>";
        out += "</tr></thead><tbody>";
        for (const auto& row : t.rows) {
            out += "<tr>";
            for (const auto& cell : row) out += "<td>" + e(cell) + "</td>";
            out += "</tr>";
        }
        out += "</tbody></table>";
    }
    void operator()(const LineChart& c) { out += svg_of(draw_chart(c, kChartWidth, kChartHeight)); }
    void operator()(const BarChart& c) { out += svg_of(draw_chart(c, kChartWidth, kChartHeight)); }
};

}  // namespace

std::string report_html(const Document& doc) {
    std::string out = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
                      e(doc.title) + "</title><style>" + kStyle + "</style></head><body><main><header><h1>" +
                      e(doc.title) + "</h1><p>" + e(doc.subtitle) + "</p></header>";
    for (const auto& section : doc.sections) {
        out += "<section><h2>" + e(section.heading) + "</h2>";
        // The block's kind picks the overload; a new kind of block does not compile until
        // BlockHtml can take it.
        for (const auto& block : section.blocks) std::visit(BlockHtml{out}, block);
        out += "</section>";
    }
    return out + "<p style=\"font-size:12px;color:#999\">历史行情只用于练习，不构成任何投资建议。</p></main></body></html>";
}

}  // namespace reports
