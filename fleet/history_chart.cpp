/*
 * Builds the page's History section as one string: a chart of the fleet's median per month, then a
 * chart for each machine picked from the attention rows. The usable scores are first gathered into
 * months, by group and for the whole fleet, and each month is reduced to one median point. A chart
 * takes its scales from the series it will show, and its frame and lines are drawn with those same
 * scales, so they line up. Charts are appended in page order, so each canvas must be finished
 * before the next begins.
 */
#include "fleet/history_chart.h"

#include "fleet/fleet_wording.h"
#include "fleet/start_time.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "report/markup_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int CHART_WIDTH = 460;
constexpr int CHART_HEIGHT = 150;
constexpr double LEFT = 48.0;   // the score axis' labels
constexpr double RIGHT = 400.0; // the last point; its value is written after it
// SVG pixels grow downwards, so TOP is the smaller number and the highest tick lies there.
constexpr double TOP = 22.0;
constexpr double BOTTOM = 122.0;

// "2026-06-03": the UTC day of seconds since 1970 (the civil calendar from a day count).
std::string day_text(std::int64_t seconds) {
    // Rounds down before 1970 too: -1 gives (-1 - 86399) / 86400 = -1, the day before, where plain
    // division would give 0.
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    // Moves day 0 from 1970-01-01 to 0000-03-01, so that a leap day is the last day of its year;
    // 146097 days make 400 years. For 1970-01-01, z = 719468 gives era 4, day_of_era 135080,
    // year_of_era 369 and day_of_year 306, the first day of month 10 counted from March.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t day_of_era = z - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", year, month, day);
    return text;
}

// "2026-11" of a start time.
std::string month_of(const std::string& start_time) {
    // The fixed widths of year and month make these keys sort in time order, which monthly_medians
    // relies on.
    return start_time.substr(0, 7);
}

// One point of a chart: when, and the score.
struct timed_score {
    std::int64_t start = 0;
    double score = 0.0;
};

// The median score per month of a set of results, in month order, each at the middle of the
// times of its results.
std::vector<timed_score>
monthly_medians(const std::map<std::string, std::vector<timed_score>>& months) {
    std::vector<timed_score> medians;
    for (const auto& [month, scores] : months) {
        std::vector<double> values;
        std::vector<std::int64_t> times;
        for (const timed_score& score : scores) {
            values.push_back(score.score);
            times.push_back(score.start);
        }
        std::sort(times.begin(), times.end());
        const double median = finite_median(values);
        if (std::isfinite(median)) {
            // For an even count this takes the later of the two middle times: with 4 results it is
            // times[2], the third.
            medians.push_back({times[times.size() / 2], median});
        }
    }
    return medians;
}

// Maps the times and scores of one chart to pixels; scales_of fills it in.
struct history_scales {
    std::int64_t first = 0;
    std::int64_t last = 1;
    chart_axis scores;

    double x(std::int64_t time) const {
        // A single time leaves no span to divide by; its point goes to the right edge, where the
        // newest point of a longer series lies.
        if (last <= first) {
            return RIGHT;
        }
        // The first time lies 8 pixels right of the axis, at 56, and the last at 400; a time
        // halfway between lands at 56 + 344 / 2 = 228.
        return LEFT + 8.0 +
               (RIGHT - LEFT - 8.0) * static_cast<double>(time - first) /
                   static_cast<double>(last - first);
    }
    // BOTTOM is passed first because score 0 belongs there, so higher scores move up.
    double y(double score) const { return chart_scale(scores, BOTTOM, TOP).pixel(score); }
};

// Finds one range over all the series of a chart. The pointers must not be null and are only read
// during the call. The first point met replaces the default times, which would otherwise pull the
// axis back to 1970.
history_scales scales_of(const std::vector<const std::vector<timed_score>*>& series) {
    history_scales scales;
    bool any = false;
    double highest = 0.0;
    for (const std::vector<timed_score>* points : series) {
        for (const timed_score& point : *points) {
            scales.first = any ? std::min(scales.first, point.start) : point.start;
            scales.last = any ? std::max(scales.last, point.start) : point.start;
            highest = std::max(highest, point.score);
            any = true;
        }
    }
    scales.scores = linear_axis(highest, 4);
    return scales;
}

void draw_frame(svg_canvas& svg, const history_scales& scales, std::string_view heading) {
    svg.text(4.0, 13.0, "start", "heading", heading);
    for (double tick : scales.scores.ticks) {
        const double y = scales.y(tick);
        svg.line(LEFT, y, RIGHT + 4.0, y, "grid");
        svg.text(LEFT - 4.0, y + 4.0, "end", "axis number", tick_label(tick));
    }
    svg.line(LEFT, BOTTOM, RIGHT + 4.0, BOTTOM, "frame");
    svg.text(LEFT + 8.0, BOTTOM + 16.0, "start", "axis", day_text(scales.first));
    // With a single time, a second label would only repeat the first.
    if (scales.last > scales.first) {
        svg.text(RIGHT, BOTTOM + 16.0, "end", "axis", day_text(scales.last));
    }
}

// A line through the points with a dot at each, and the first and last values written beside
// their dots.
void draw_series(svg_canvas& svg, const history_scales& scales,
                 const std::vector<timed_score>& points, std::string_view line_class, bool dots,
                 bool numbers) {
    // front() and back() below need at least one point; a group without medians simply draws
    // nothing.
    if (points.empty()) {
        return;
    }
    std::string path;
    for (const timed_score& point : points) {
        path += svg_canvas::point(scales.x(point.start), scales.y(point.score));
    }
    // The points are joined in the order given, so they must come oldest first.
    if (points.size() > 1) {
        svg.polyline(path, line_class);
    }
    if (dots) {
        for (const timed_score& point : points) {
            svg.circle(scales.x(point.start), scales.y(point.score), 2.5, "dot",
                       day_text(point.start) + ": " + value_text(point.score));
        }
    }
    if (numbers) {
        // The first value stands above its dot, the last to the right of its dot in the margin
        // beyond RIGHT. A single point is both, so its value is written once.
        const timed_score& first = points.front();
        const timed_score& last = points.back();
        svg.text(scales.x(first.start), scales.y(first.score) - 6.0, "middle", "number",
                 value_text(first.score));
        if (points.size() > 1) {
            svg.text(scales.x(last.start) + 6.0, scales.y(last.score) + 4.0, "start",
                     "number heading", value_text(last.score));
        }
    }
}

// The scores of every machine that counts, by group and month: its comparable earlier results
// and its result now.
struct fleet_months {
    std::map<std::size_t, std::map<std::string, std::vector<timed_score>>> by_group;
    std::map<std::string, std::vector<timed_score>> all;
};

fleet_months months_of(const fleet_summary& summary) {
    fleet_months months;
    for (const machine_standing& standing : summary.machines) {
        const machine_verdict& machine = verdict_of(summary, standing);
        const auto add = [&](const std::string& start_time, double score) {
            // A result without a valid start time has no place on the time axis, and a score that
            // is not positive cannot be compared; both are left out of every median.
            const std::optional<std::int64_t> start = start_time_seconds(start_time);
            if (!start || !positive(score)) {
                return;
            }
            months.by_group[machine.group][month_of(start_time)].push_back({*start, score});
            months.all[month_of(start_time)].push_back({*start, score});
        };
        add(machine.entry->start_time, machine.score);
        if (machine.history) {
            for (const history_point& point : machine.history->points) {
                if (point.comparable) {
                    add(point.entry->start_time, point.score);
                }
            }
        }
    }
    return months;
}

// Draws one machine's chart. The machine must have a history, as it is dereferenced without a
// check; group_medians may be empty.
void put_machine_history(std::string& out, const machine_verdict& machine,
                         const std::vector<timed_score>& group_medians) {
    const machine_history& history = *machine.history;
    std::vector<timed_score> comparable;
    std::vector<timed_score> other;
    for (const history_point& point : history.points) {
        (point.comparable ? comparable : other).push_back({point.start, point.score});
    }
    const std::optional<std::int64_t> now = start_time_seconds(machine.entry->start_time);
    // The current result goes in last, so that its score is the one written at the right end.
    if (now && positive(machine.score)) {
        comparable.push_back({*now, machine.score});
    }
    std::vector<timed_score> other_positive;
    for (const timed_score& point : other) {
        if (positive(point.score)) {
            other_positive.push_back(point);
        }
    }
    // The group's medians and the rings widen the ranges too; otherwise higher scores among them
    // would be pressed onto the chart's upper edge.
    const history_scales scales = scales_of({&comparable, &group_medians, &other_positive});
    std::string heading =
        cut_to_width(machine.label, MOST_TEXT_COLUMNS) + ": " + verdict_name(machine.verdict);
    if (const std::string trend = trend_in_words(history); !trend.empty()) {
        heading += ", " + trend;
    }
    svg_canvas svg(out, CHART_WIDTH, CHART_HEIGHT,
                   "Score of " + machine.label + " over time, with its group's median per month");
    draw_frame(svg, scales, heading);
    // SVG paints in document order, so the group's median goes first to lie behind the machine's
    // own line.
    draw_series(svg, scales, group_medians, "line median", false, false);
    draw_series(svg, scales, comparable, "line c4", true, true);
    for (const timed_score& point : other_positive) {
        svg.circle(scales.x(point.start), scales.y(point.score), 4.0, "ring",
                   day_text(point.start) + ": " + value_text(point.score) +
                       ", run with other settings, not in its usual score");
    }
    if (std::isfinite(history.usual)) {
        const double y = scales.y(history.usual);
        svg.line(LEFT, y, RIGHT + 4.0, y, "threshold",
                 "its usual score " + value_text(history.usual));
    }
    svg.finish();
}

} // namespace

std::string fleet_history_html(const fleet_summary& summary) {
    std::vector<const machine_verdict*> charted;
    bool any_history = false;
    // The failing machines come first in attention_rows, so the limit drops rows from the end of
    // that order. A row without a machine, or without earlier results, has nothing to plot and
    // does not use up a place.
    for (const attention_row& row : attention_rows(summary)) {
        if (row.machine != nullptr && row.verdict->history &&
            charted.size() < MOST_HISTORY_CHARTS) {
            charted.push_back(row.verdict);
        }
    }
    // Looks at every machine, not just the charted ones: the fleet's chart appears even when no
    // machine that needs attention has earlier results.
    for (const machine_standing& standing : summary.machines) {
        any_history = any_history || verdict_of(summary, standing).history.has_value();
    }
    if (!any_history) {
        return "";
    }
    const fleet_months months = months_of(summary);
    std::string out = "<h2>History</h2>\n<p class=\"note\">The fleet's median ";
    out += measure_name(summary.settings.measure);
    out += " per month, over the results of --previous and this one. Below, each machine that "
           "needs attention: its score over time (dots; rings: runs with other settings, "
           "never in a ratio), its group's median per month (dashed) and its usual score (the "
           "median of its last 12 comparable earlier results, dotted).</p>\n";
    const std::vector<timed_score> fleet_medians = monthly_medians(months.all);
    const history_scales scales = scales_of({&fleet_medians});
    {
        svg_canvas svg(out, CHART_WIDTH, CHART_HEIGHT, "The fleet's median score per month");
        draw_frame(svg, scales, "The fleet's median per month");
        draw_series(svg, scales, fleet_medians, "line c3", true, true);
        svg.finish();
    }
    // Machines of one group share its medians, so these are worked out once per group. A group
    // with no usable result gets an empty series.
    std::map<std::size_t, std::vector<timed_score>> group_medians;
    for (const machine_verdict* machine : charted) {
        if (group_medians.find(machine->group) == group_medians.end()) {
            const auto found = months.by_group.find(machine->group);
            group_medians[machine->group] = found == months.by_group.end()
                                                ? std::vector<timed_score>{}
                                                : monthly_medians(found->second);
        }
        put_machine_history(out, *machine, group_medians[machine->group]);
    }
    return out;
}
