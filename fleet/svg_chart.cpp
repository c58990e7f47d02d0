#include "fleet/svg_chart.h"

#include "report/markup_text.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixel coordinates with one decimal, so that the same figures always give the same bytes.
std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

chart_scale::chart_scale(double low, double high, double first_pixel, double last_pixel,
                         bool logarithmic)
    : low_(low), high_(high), first_(first_pixel), last_(last_pixel), logarithmic_(logarithmic) {}

double chart_scale::pixel(double value) const {
    double from = low_;
    double to = high_;
    if (logarithmic_) {
        value = std::log10(value);
        from = std::log10(from);
        to = std::log10(to);
    }
    double fraction = to > from ? (value - from) / (to - from) : 0.0;
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    return first_ + (last_ - first_) * fraction;
}

double nice_ceiling(double value) {
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * power >= value * (1.0 - 1e-12)) {
            return step * power;
        }
    }
    return 10.0 * power;
}

svg_canvas::svg_canvas(std::string& out, int width, int height, std::string_view label)
    : out_(out) {
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
            "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
            " " + std::to_string(height) + "\" role=\"img\" aria-label=\"";
    append_markup_text(out_, label);
    out_ += "\">\n";
}

void svg_canvas::finish() {
    out_ += "</svg>\n";
}

void svg_canvas::close(std::string_view element, std::string_view title) {
    if (title.empty()) {
        out_ += "/>\n";
        return;
    }
    out_ += "><title>";
    append_markup_text(out_, title);
    out_ += "</title></";
    out_ += element;
    out_ += ">\n";
}

void svg_canvas::rectangle(double x, double y, double width, double height,
                           std::string_view css_class, std::string_view title) {
    out_ += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" +
            coordinate(std::max(width, 0.0)) + "\" height=\"" + coordinate(std::max(height, 0.0)) +
            "\" class=\"";
    out_ += css_class;
    out_ += "\"";
    close("rect", title);
}

void svg_canvas::line(double x1, double y1, double x2, double y2, std::string_view css_class,
                      std::string_view title) {
    out_ += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" +
            coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\" class=\"";
    out_ += css_class;
    out_ += "\"";
    close("line", title);
}

void svg_canvas::circle(double x, double y, double radius, std::string_view css_class,
                        std::string_view title) {
    out_ += "<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(y) + "\" r=\"" +
            coordinate(radius) + "\" class=\"";
    out_ += css_class;
    out_ += "\"";
    close("circle", title);
}

void svg_canvas::text(double x, double y, std::string_view anchor, std::string_view css_class,
                      std::string_view content, std::string_view title) {
    out_ += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"";
    out_ += anchor;
    out_ += "\"";
    if (!css_class.empty()) {
        out_ += " class=\"";
        out_ += css_class;
        out_ += "\"";
    }
    out_ += ">";
    append_markup_text(out_, content);
    if (!title.empty()) {
        out_ += "<title>";
        append_markup_text(out_, title);
        out_ += "</title>";
    }
    out_ += "</text>\n";
}

void svg_canvas::polyline(std::string_view points, std::string_view css_class,
                          std::string_view title) {
    out_ += "<polyline points=\"";
    out_ += points;
    out_ += "\" class=\"";
    out_ += css_class;
    out_ += "\"";
    close("polyline", title);
}

void svg_canvas::whisker(double x1, double x2, double y, double half_height,
                         std::string_view css_class) {
    const std::string top = coordinate(y - half_height);
    const std::string height = coordinate(2.0 * half_height);
    out_ += "<path d=\"M" + coordinate(x1) + " " + top + "v" + height + "M" + coordinate(x1) + " " +
            coordinate(y) + "H" + coordinate(x2) + "M" + coordinate(x2) + " " + top + "v" + height +
            "\" class=\"";
    out_ += css_class;
    out_ += "\"/>\n";
}

void svg_canvas::open_group(std::string_view title) {
    out_ += "<g><title>";
    append_markup_text(out_, title);
    out_ += "</title>\n";
}

void svg_canvas::close_group() {
    out_ += "</g>\n";
}

std::string svg_canvas::point(double x, double y) {
    return coordinate(x) + "," + coordinate(y) + " ";
}
