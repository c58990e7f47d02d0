#pragma once
// The drawing primitives of the fleet report's charts: inline SVG elements written into a
// string, with coordinates in a fixed format (so that a page is the same bytes every time),
// a hover text (<title>) on anything that stands for a value, and the scales of the axes.

#include "report/printing_rules.h"

#include <string>
#include <string_view>

// Maps values onto pixels, linearly or by their logarithm.
class chart_scale {
  public:
    // The range [low, high] onto [first_pixel, last_pixel]; a logarithmic range must be positive.
    chart_scale(double low, double high, double first_pixel, double last_pixel, bool logarithmic);
    double pixel(double value) const; // clamped to the pixel range
    double low() const { return low_; }
    double high() const { return high_; }

  private:
    double low_, high_, first_, last_;
    bool logarithmic_;
};

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least value (value > 0).
double nice_ceiling(double value);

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
