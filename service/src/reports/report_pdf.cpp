/*
 * Typesets a report onto A4 pages with cairo and pango and collects the PDF's bytes in a string.
 * report_pdf opens a stream surface that writes through append_bytes, then drives one Typesetter
 * through title, sections, blocks and closing notice. The Typesetter keeps y_, the height on the
 * page where the next item starts: items are measured, ask room_for for space, draw at y_ and move
 * it down. Space must be asked for before y_ is read, since a page break resets it. The bytes are
 * complete only after the surface is finished.
 */
#include "reports/report_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <memory>

#include "reports/chart_drawing.h"

namespace reports {

namespace {

constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
constexpr double kMargin = 48;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kChartHeight = 200;
constexpr double kCellPadding = 3;
constexpr const char* kFont = "Noto Sans CJK SC";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    // The length is passed along because PDF data may hold zero bytes, which would end a C string
    // early.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void set_colour(cairo_t* cr, const std::string& hex) {
    unsigned r = 0, g = 0, b = 0;
    // Takes the seven-character form: "#1a6df8" gives 26, 109 and 248, each divided by 255 for
    // cairo's range of 0 to 1. Text that does not parse falls back to 0.2 per channel, the same
    // grey as #333333.
    if (hex.size() == 7 && std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3)
        cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
    else
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
}

class Typesetter {
  public:
    explicit Typesetter(cairo_t* cr) : cr_(cr) {}

    Layout layout(const std::string& text, double size, bool bold, double width) {
        Layout layout(pango_cairo_create_layout(cr_));
        std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
        pango_font_description_set_family(font.get(), kFont);
        // Pango counts in units of 1/1024, so size 10.5 becomes 10752. An absolute size is in
        // surface units, here points; the plain size call would also scale it by the font map's
        // resolution.
        pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
        pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        // Breaks between words where possible, and inside a word that is too wide for a line of
        // its own.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
        return layout;
    }
    static double height_of(const Layout& layout) {
        int w = 0, h = 0;
        pango_layout_get_size(layout.get(), &w, &h);
        return static_cast<double>(h) / PANGO_SCALE;
    }
    void show(const Layout& layout, double x, double y, const std::string& colour = "#333333") {
        set_colour(cr_, colour);
        // The current point becomes the layout's top left corner, not its baseline.
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout.get());
    }
    // Starts a new page when `height` does not fit below the current line.
    void room_for(double height) {
        // The lowest usable line is 841.89 - 48 = 793.89. With y_ at 750, a height of 60 would
        // reach 810, so the item starts at 48 on a new page.
        if (y_ + height <= kPageHeight - kMargin) return;
        cairo_show_page(cr_);
        y_ = kMargin;
    }
    void text(const std::string& text, double size, bool bold, const std::string& colour,
              double indent = 0, double after = 4) {
        auto l = layout(text, size, bold, kContentWidth - indent);
        // The height depends on how the text wraps, so the layout is built first; a paragraph that
        // does not fit moves to the next page as a whole.
        const double h = height_of(l);
        room_for(h);
        show(l, kMargin + indent, y_, colour);
        y_ += h + after;
    }

    void operator()(const Paragraph& p) { text(p.text, 10.5, false, "#333333"); }
    void operator()(const Bullets& b) {
        int n = 0;
        for (const auto& item : b.items) text(std::to_string(++n) + ". " + item, 10.5, false, "#333333", 8);
    }
    void operator()(const Table& t) {
        const std::size_t columns = t.header.size();
        // Without header cells there is no column count to divide the width by, so nothing is
        // drawn.
        if (columns == 0) return;
        const double column = kContentWidth / static_cast<double>(columns);
        auto row = [&](const std::vector<std::string>& cells, bool head) {
            // All cells are laid out before any is drawn: the tallest one sets the row's height,
            // and only then is it known whether the row needs a new page.
            std::vector<Layout> layouts;
            double h = 0;
            for (std::size_t i = 0; i < columns; ++i) {
                // The header fixes the number of columns. A shorter row is filled up with empty
                // cells, and cells past the last column are not drawn.
                layouts.push_back(layout(i < cells.size() ? cells[i] : "", 9, head,
                                         column - 2 * kCellPadding));
                h = std::max(h, height_of(layouts.back()));
            }
            h += 2 * kCellPadding;
            room_for(h);
            for (std::size_t i = 0; i < columns; ++i)
                show(layouts[i], kMargin + column * i + kCellPadding, y_ + kCellPadding,
                     head ? "#888888" : "#333333");
            y_ += h;
            set_colour(cr_, "#e5e5e5");
            cairo_set_line_width(cr_, 0.5);
            cairo_move_to(cr_, kMargin, y_);
            cairo_line_to(cr_, kMargin + kContentWidth, y_);
            cairo_stroke(cr_);
        };
        row(t.header, true);
        for (const auto& r : t.rows) row(r, false);
        y_ += 6;
    }
    void operator()(const LineChart& c) { chart(draw_chart(c, kContentWidth, kChartHeight)); }
    void operator()(const BarChart& c) { chart(draw_chart(c, kContentWidth, kChartHeight)); }

    void chart(const Drawing& d) {
        room_for(d.height);
        // Read after room_for, which may have moved y_ to the top of a new page. The drawing's own
        // coordinates are offsets from this corner.
        const double x0 = kMargin, y0 = y_;
        auto stroke = [&](const Polyline& line, double width) {
            if (line.points.empty()) return;
            set_colour(cr_, line.colour);
            cairo_set_line_width(cr_, width);
            cairo_move_to(cr_, x0 + line.points[0].x, y0 + line.points[0].y);
            for (const auto& p : line.points) cairo_line_to(cr_, x0 + p.x, y0 + p.y);
            cairo_stroke(cr_);
        };
        for (const auto& line : d.grid) stroke(line, 0.5);
        for (const auto& line : d.lines) stroke(line, 1.2);
        for (const auto& box : d.boxes) {
            set_colour(cr_, box.colour);
            cairo_rectangle(cr_, x0 + box.x, y0 + box.y, box.width, box.height);
            cairo_fill(cr_);
        }
        for (const auto& label : d.labels) {
            auto l = layout(label.text, 7, false, d.width);
            // Lifts the width limit set by layout, so the label stays on one line unless its text
            // has breaks, and w below is its natural width.
            pango_layout_set_width(l.get(), -1);
            int w = 0, h = 0;
            pango_layout_get_size(l.get(), &w, &h);
            const double shift = label.centred ? static_cast<double>(w) / PANGO_SCALE / 2 : 0;
            // Label positions mean the baseline, as in the SVG page, while show wants the top
            // edge; 0.8 of the height stands in for the ascent. A label 10 points high at y 100 is
            // drawn from 92.
            show(l, x0 + label.x - shift, y0 + label.y - static_cast<double>(h) / PANGO_SCALE * 0.8,
                 label.colour);
        }
        y_ += d.height + 8;
    }

    // Top of the next item, in points from the page's upper edge. It is public because report_pdf
    // adds the gap between sections itself.
    double y_ = kMargin;

  private:
    cairo_t* cr_;
};

}  // namespace

core::Result<std::string> report_pdf(const Document& doc) {
    // Declared before the surface so that it is destroyed after it: cairo may still write through
    // append_bytes while the surface is being closed.
    std::string bytes;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, kPageWidth, kPageHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return core::Failure{cairo_status_to_string(cairo_surface_status(surface.get()))};
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        Typesetter out(cr.get());
        out.text(doc.title, 20, true, "#1a6df8", 0, 2);
        out.text(doc.subtitle, 10, false, "#666666", 0, 14);
        for (const auto& section : doc.sections) {
            out.room_for(60);  // keep a heading with the start of its section
            out.text(section.heading, 14, true, "#1a6df8", 0, 6);
            // The visitor is passed as the same object each time, so y_ carries on from block to
            // block.
            for (const auto& block : section.blocks) std::visit(out, block);
            out.y_ += 8;
        }
        out.text("历史行情只用于练习，不构成任何投资建议。", 8, false, "#999999");
        // A cairo context keeps its first error and ignores later drawing, so one check after all
        // the drawing is enough.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return core::Failure{cairo_status_to_string(cairo_status(cr.get()))};
    }
    // Writes out what cairo still holds, including the last page, for which no cairo_show_page was
    // called. An error in this step shows only in the surface's status, hence the second check.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return core::Failure{cairo_status_to_string(cairo_surface_status(surface.get()))};
    return bytes;
}

}  // namespace reports
