/*
 * Chooses round axis ticks, maps values to pixels and writes SVG elements as text. An axis is made
 * first, from the range of the data; chart_scale then places values between its two ends, and the
 * canvas writes the resulting coordinates. The canvas appends straight to the caller's string: its
 * constructor writes the opening tag and finish the closing one, so drawing calls belong between
 * the two. Labels, contents and titles go through append_markup_text, while class names, anchors
 * and point lists are written as they are.
 */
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

namespace {

// The smallest of 1, 2 and 5 times a power of ten that is at least value (a normal double).
double round_step_at_least(double value) {
    // For 0.25 the power is 0.1 and the result 0.5; for 75 the power is 10, and as 50 is too small
    // the result is 100. The tolerance keeps a rounding error from skipping to the next step.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * power >= value * (1.0 - 1e-12)) {
            return multiple * power;
        }
    }
    return 10.0 * power;
}

// Limits for linear_axis that leave room for steps and powers of ten below and above without
// leaving the range of a double.
constexpr double SMALLEST_AXIS_VALUE = 1e-300;
constexpr double LARGEST_AXIS_VALUE = 1e300;

bool usable(double value) {
    return std::isfinite(value) && value > 0.0;
}

// Ticks at every step from the multiple of step at or below low to the one at or above high.
std::vector<double> even_ticks(double low, double high, double step) {
    // The tolerances let a quotient that is a rounding error away from a whole number count as
    // that number, so no extra tick appears at either end.
    const double first = std::floor(low / step * (1.0 + 1e-12));
    const double last = std::ceil(high / step * (1.0 - 1e-12));
    std::vector<double> ticks;
    for (double i = first; i <= last && ticks.size() < MOST_AXIS_TICKS; i += 1.0) {
        // Multiplying instead of adding up steps keeps rounding errors from growing along the
        // axis.
        ticks.push_back(i * step);
    }
    return ticks;
}

// Whole decades, every `every` of them, around [lowest, highest].
std::vector<double> decade_ticks(double lowest, double highest) {
    double first = std::floor(std::log10(lowest) + 1e-9);
    double last = std::ceil(std::log10(highest) - 1e-9);
    // Keeps the axis to about ten intervals: 3 to 4e12 spans decades 0 to 13, so every is 2, and
    // the ends widen to multiples of it, 0 and 14.
    const double every = std::max(1.0, std::ceil((last - first) / 10.0));
    first = std::floor(first / every) * every;
    last = std::ceil(last / every) * every;
    std::vector<double> ticks;
    for (double e = first; e <= last && ticks.size() < MOST_AXIS_TICKS; e += every) {
        ticks.push_back(std::pow(10.0, e));
    }
    return ticks;
}

// 1, 2 and 5 times the powers of ten, from the one at or below lowest to the one at or above
// highest.
std::vector<double> one_two_five_ticks(double lowest, double highest) {
    std::vector<double> ticks;
    // Starts one decade early, so that a rounding error in log10 cannot leave the list without a
    // tick at or below lowest. For 3 to 70 the result is 2, 5, 10, 20, 50, 100.
    const double first = std::floor(std::log10(lowest)) - 1.0;
    const double last = std::ceil(std::log10(highest));
    for (double e = first; e <= last; e += 1.0) {
        for (double multiple : {1.0, 2.0, 5.0}) {
            const double tick = multiple * std::pow(10.0, e);
            if (tick <= lowest * (1.0 + 1e-12)) {
                ticks.assign(1, tick); // the last one at or below lowest starts the list
            } else if (!ticks.empty() && ticks.back() < highest * (1.0 - 1e-12)) {
                ticks.push_back(tick);
            }
        }
    }
    return ticks;
}

} // namespace

chart_axis linear_axis(double highest, int most_intervals) {
    chart_axis axis;
    const double top =
        usable(highest) ? std::clamp(highest, SMALLEST_AXIS_VALUE, LARGEST_AXIS_VALUE) : 1.0;
    // For 412 and 4 intervals, 103 rounds up to a step of 200, with ticks 0, 200, 400 and 600. The
    // step is never below top / intervals, so rounding cannot add intervals.
    const double step = round_step_at_least(top / std::max(most_intervals, 3));
    axis.ticks = even_ticks(0.0, top, step);
    axis.low = 0.0;
    axis.high = axis.ticks.back();
    return axis;
}

// floor and ceiling must be above 0 and in that order, as std::clamp and the logarithms need. An
// unusable end is replaced by the other one; with neither usable, the range is 1 to 10.
chart_axis logarithmic_axis(double lowest, double highest, double floor, double ceiling) {
    if (!usable(lowest)) {
        lowest = usable(highest) ? highest : 1.0;
    }
    if (!usable(highest)) {
        highest = lowest == 1.0 ? 10.0 : lowest;
    }
    lowest = std::clamp(lowest, floor, ceiling);
    highest = std::clamp(highest, floor, ceiling);
    if (lowest > highest) {
        std::swap(lowest, highest);
    }
    // A single value (or all equal) gets a range around it: twice as wide each way.
    if (highest < lowest * 1.01) {
        lowest = std::max(floor, lowest / 2.0);
        highest = std::min(ceiling, highest * 2.0);
    }
    chart_axis axis;
    axis.logarithmic = true;
    // Wide ranges get whole decades, middling ones 1-2-5 steps. Below one decade those would leave
    // too few ticks, so evenly spaced values are used, though their distances on the axis differ.
    const double decades = std::log10(highest) - std::log10(lowest);
    if (decades >= 2.5) {
        axis.ticks = decade_ticks(lowest, highest);
    } else if (decades >= 1.0) {
        axis.ticks = one_two_five_ticks(lowest, highest);
    } else {
        axis.ticks = even_ticks(lowest, highest, round_step_at_least((highest - lowest) / 6.0));
        // A logarithmic axis cannot start at 0. For 3 to 20 the step is 5 and the ticks would
        // start at 0, so that tick becomes 2.
        if (!(axis.ticks.front() > 0.0)) {
            // A step wider than lowest: the axis starts at the round value below lowest.
            axis.ticks.front() = one_two_five_ticks(lowest, lowest * 1.5).front();
        }
    }
    axis.low = axis.ticks.front();
    axis.high = axis.ticks.back();
    return axis;
}

std::string tick_label(double value) {
    char text[32];
    // Six significant digits hide rounding noise, so 3 * 0.1 is written as 0.3; from a million on,
    // the exponent form appears, e.g. 1e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

chart_scale::chart_scale(const chart_axis& axis, double first_pixel, double last_pixel)
    : axis_(axis), first_(first_pixel), last_(last_pixel) {}

double chart_scale::pixel(double value) const {
    double from = axis_.low;
    double to = axis_.high;
    if (axis_.logarithmic) {
        value = std::log10(value);
        from = std::log10(from);
        to = std::log10(to);
    }
    // An axis without width puts everything at the first pixel instead of dividing by zero.
    double fraction = to > from ? (value - from) / (to - from) : 0.0;
    // The logarithm of a negative value is NaN, which std::clamp would pass through, so it is
    // caught first. The logarithm of 0 is minus infinity, which the clamp moves to the low end.
    if (std::isnan(fraction)) {
        fraction = 0.0;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    // last_ may be smaller than first_, as on a vertical axis: from 122 to 22, a fraction of 0.5
    // gives 72.
    return first_ + (last_ - first_) * fraction;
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

// Ends an element whose start tag is still open after its attributes. A title becomes a child
// element, which browsers show on hovering, so the tag then needs a separate end; element must be
// the name it was opened with.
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
    // SVG does not allow a negative width or height, so these become 0.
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
    // Draws three strokes in one path: an upright bar at each end and the line between them. For x
    // from 10 to 50, y 20 and half height 4, the bars run from 16 to 24.
    const std::string top = coordinate(y - half_height);
    const std::string height = coordinate(2.0 * half_height);
    out_ += "<path d=\"M" + coordinate(x1) + " " + top + "v" + height + "M" + coordinate(x1) + " " +
            coordinate(y) + "H" + coordinate(x2) + "M" + coordinate(x2) + " " + top + "v" + height +
            "\" class=\"";
    out_ += css_class;
    out_ += "\"/>\n";
}

// The title applies to everything drawn until close_group, which must be called before finish.
void svg_canvas::open_group(std::string_view title) {
    out_ += "<g><title>";
    append_markup_text(out_, title);
    out_ += "</title>\n";
}

void svg_canvas::close_group() {
    out_ += "</g>\n";
}

std::string svg_canvas::point(double x, double y) {
    // The trailing space separates the pairs, so results can be joined as they are for polyline.
    return coordinate(x) + "," + coordinate(y) + " ";
}
