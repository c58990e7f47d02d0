#pragma once
// The drawing primitives of the fleet report's charts: inline SVG elements written into a
// string, with coordinates in a fixed format (so that a page is the same bytes every time),
// a hover text (<title>) on anything that stands for a value, and the scales of the axes.

#include "report/printing_rules.h"

#include <string>
#include <string_view>
#include <vector>

// An axis: its ends and its ticks at round values, lowest first. Whatever the data (none,
// zero, NaN, infinite, subnormal, 1e308, one value, all equal), the ends are finite, the
// ends of a logarithmic axis positive and apart, and there are at least 4 and at most
// MOST_AXIS_TICKS ticks.
struct chart_axis {
    double low = 0.0;
    double high = 1.0;
    bool logarithmic = false;
    std::vector<double> ticks;
};
constexpr std::size_t MOST_AXIS_TICKS = 12;

// From 0 to the first tick at or above highest, in steps of 1, 2 or 5 times a power of ten,
// at most most_intervals of them (at least 3; most_intervals >= 3). A highest that is not
// a finite value above 0 gives the axis 0 to 1; values are clamped to 1e-300 to 1e300.
chart_axis linear_axis(double highest, int most_intervals);

// Round ticks around [lowest, highest] on a logarithmic axis: whole decades (every few
// decades over a wide range), else 1, 2 and 5 times the powers of ten, else (within less than
// a decade) even steps of 1, 2 or 5 times a power of ten. Both ends are first clamped to
// [floor, ceiling] (0 < floor < ceiling, finite); a bound that is not a finite value above 0
// is replaced by the other one, and without either the axis spans 1 to 10.
chart_axis logarithmic_axis(double lowest, double highest, double floor, double ceiling);

// A tick's label: "0.5", "250", "5000", "1e+06" (six significant digits at most).
std::string tick_label(double value);

// Maps values onto pixels, linearly or by their logarithm.
class chart_scale {
  public:
    // The axis [low, high] onto [first_pixel, last_pixel].
    chart_scale(const chart_axis& axis, double first_pixel, double last_pixel);
    double pixel(double value) const; // clamped to the pixel range; NaN at the first pixel
    const chart_axis& axis() const { return axis_; }
    double low() const { return axis_.low; }
    double high() const { return axis_.high; }

  private:
    chart_axis axis_;
    double first_, last_;
};

class svg_canvas {
  public:
    // Opens an <svg> of the given size; label names the chart for screen readers.
    svg_canvas(std::string& out, int width, int height, std::string_view label);
    // Closes the <svg>.
    void finish();

    void rectangle(double x, double y, double width, double height, std::string_view css_class,
                   std::string_view title = {});
    void line(double x1, double y1, double x2, double y2, std::string_view css_class,
              std::string_view title = {});
    void circle(double x, double y, double radius, std::string_view css_class,
                std::string_view title = {});
    // anchor: "start", "middle" or "end". The text comes from anywhere and is escaped.
    void text(double x, double y, std::string_view anchor, std::string_view css_class,
              std::string_view content, std::string_view title = {});
    // A line through the points "x,y x,y ..." (already formatted by point()).
    void polyline(std::string_view points, std::string_view css_class, std::string_view title = {});
    // A horizontal line from x1 to x2 at y with an upright end of the given half height at
    // either end, as one path.
    void whisker(double x1, double x2, double y, double half_height, std::string_view css_class);
    // A group of elements that shares one hover text; close_group ends it.
    void open_group(std::string_view title);
    void close_group();
    // "x,y " for a polyline's list of points.
    static std::string point(double x, double y);

  private:
    // Closes an element, with its hover text as a <title> child when there is one.
    void close(std::string_view element, std::string_view title);

    std::string& out_;
};
