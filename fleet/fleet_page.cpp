/*
 * Builds the fleet report as one HTML page by appending to a single string, section after section
 * in reading order: shifts, what needs attention, history, summary, machine chart, kernel chart
 * and facts. Each section function reads the same summary and changes nothing in it. The charts
 * write SVG into that string through an svg_canvas, so one canvas has to be finished before other
 * output follows. Axis scales are worked out over the whole fleet before any row is drawn. put
 * appends text as it stands, while put_safe sends it through append_markup_text first.
 */
#include "fleet/fleet_page.h"

#include "fleet/fleet_shift.h"
#include "fleet/fleet_wording.h"
#include "fleet/history_chart.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "report/markup_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Colours from the Okabe-Ito palette, which readers with any common colour vision deficiency
// tell apart; every mark also differs in shape or position, not in colour alone.
const char* const style_sheet =
    "body{font-family:system-ui,\"Segoe UI\",Roboto,\"Noto Sans\",\"Liberation Sans\","
    "Arial,sans-serif;color:#222;margin:1em auto;max-width:62em;padding:0 1em}\n"
    "h1{font-weight:300;margin-bottom:0.2em}\n"
    "h2{font-weight:400;margin-top:1.5em;border-bottom:1px solid #ccc}\n"
    "p.note{color:#555;font-size:0.9em}\n"
    "svg{display:block;margin:0.4em 0;font-size:11px}\n"
    "svg text{fill:#222}\n"
    "svg .axis{fill:#555}\n"
    ".grid{stroke:#e3e3e3;stroke-width:1}\n"
    ".frame{stroke:#888;stroke-width:1;fill:none}\n"
    ".overall{fill:#0072B2}\n"
    ".optimized{fill:#56B4E9}\n"
    ".low{fill:#D55E00}\n"
    ".whisker{stroke:#000;stroke-width:1.5}\n"
    ".median{stroke:#009E73;stroke-width:2;stroke-dasharray:5 3}\n"
    ".baseline{stroke:#CC79A7;stroke-width:2}\n"
    ".reference{stroke:#000;stroke-width:1}\n"
    ".threshold{stroke:#D55E00;stroke-width:1.5;stroke-dasharray:3 3}\n"
    ".dot{fill:#0072B2}\n"
    ".ring{fill:none;stroke:#E69F00;stroke-width:2.5}\n"
    ".box{fill:#56B4E9;fill-opacity:0.45;stroke:#0072B2;stroke-width:1}\n"
    ".box-median{stroke:#000;stroke-width:2}\n"
    ".line{fill:none;stroke-width:1.5}\n"
    ".d1{stroke-dasharray:6 3}\n"
    ".d2{stroke-dasharray:2 2}\n"
    ".c0{stroke:#000000;fill:#000000}\n"
    ".c1{stroke:#E69F00;fill:#E69F00}\n"
    ".c2{stroke:#56B4E9;fill:#56B4E9}\n"
    ".c3{stroke:#009E73;fill:#009E73}\n"
    ".c4{stroke:#0072B2;fill:#0072B2}\n"
    ".c5{stroke:#D55E00;fill:#D55E00}\n"
    ".c6{stroke:#CC79A7;fill:#CC79A7}\n"
    "polyline.c0,polyline.c1,polyline.c2,polyline.c3,polyline.c4,polyline.c5,polyline.c6"
    "{fill:none}\n"
    "table{border-collapse:collapse;font-size:0.8em;width:100%}\n"
    "th,td{border:1px solid #ccc;padding:2px 4px;text-align:left;vertical-align:top}\n"
    "th{background:#f0f0f0}\n"
    "tr.failed td{background:#fbe3d6}\n"
    "td.whole{white-space:nowrap}\n"
    "td.number{text-align:right;font-variant-numeric:tabular-nums}\n"
    "table.attention{width:auto;font-size:0.95em}\n"
    "p.all-pass{font-size:1.1em;padding:0.4em 0.6em;background:#e6f4ee;border-left:4px solid "
    "#009E73}\n"
    "p.headline{font-size:1.1em;font-weight:600}\n"
    "p.shift{font-size:1.1em;padding:0.4em 0.6em;background:#fdf0d5;border-left:4px solid "
    "#E69F00}\n"
    "svg .heading{font-weight:600}\n"
    "svg .number{font-variant-numeric:tabular-nums}\n"
    "svg .failed{fill:#A63A00;font-weight:700}\n"
    ".failed-row{fill:#fbe3d6}\n"
    "ul.summary li{margin:0.2em 0}\n"
    "@media print{body{max-width:none;margin:0}svg,tr{page-break-inside:avoid}"
    "h2{page-break-after:avoid}}\n";

// Has to match the classes c0 to c6 of the style sheet: an index beyond them would have no colour
// rule.
constexpr int COLOUR_COUNT = 7;
// The table of what needs attention shows this many rows; the rest are named by the chart
// (failing machines first), the text report and the verdict file.
constexpr std::size_t MOST_ATTENTION_ROWS = 15;
// The chart columns are laid out for this width: the last score panel ends at 760 + 190 = 950, ten
// units from the edge.
constexpr int PAGE_WIDTH = 960;

// Appends without escaping, for markup and fixed wording. A label or file name may hold "<" or
// "&", which would break the page, and goes through put_safe.
void put(std::string& out, std::string_view text) {
    out += text;
}

// Callers use this both between tags and inside double-quoted title attributes, so the escaping
// has to cover quotes as well.
void put_safe(std::string& out, std::string_view text) {
    append_markup_text(out, text);
}

// At most count characters of a UTF-8 text, ending in an ellipsis when it was cut.
std::string shortened(const std::string& text, std::size_t count) {
    std::vector<std::size_t> starts; // where each character begins
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx; any other byte
        // begins a character. A two-byte letter thus adds one start, not two.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= count) {
        return text;
    }
    // Keeps count - 1 whole characters and lets the ellipsis be the last: with a count of 24, 23
    // characters and the ellipsis. Cutting at a recorded start never splits a character. count
    // must be at least 1.
    return text.substr(0, starts[count - 1]) + "\xE2\x80\xA6";
}

// Fills in the measure of the report's settings, so that the attention table, the chart and the
// hover texts give the same ratio for a machine.
double measured_ratio(const fleet_summary& summary, const machine_standing& machine) {
    return measured_ratio(machine, summary.settings.measure);
}

// The labels of the machines, the first twenty of them.
std::string labels_of(const std::vector<const machine_standing*>& machines) {
    constexpr std::size_t most_named = 20;
    std::string text;
    for (std::size_t i = 0; i < machines.size() && i < most_named; ++i) {
        text += (i > 0 ? ", " : "") + short_label(*machines[i]->entry);
    }
    // With 23 machines the text names 20 and ends in " and 3 more".
    if (machines.size() > most_named) {
        text += " and " + std::to_string(machines.size() - most_named) + " more";
    }
    return text;
}

// What needs attention, before any chart: every machine that fails or has another verdict
// than a plain pass, the slow outliers and the files that do not count, each with its
// reasons in words; or one line saying that none does.
void put_attention(std::string& out, const fleet_summary& summary) {
    const std::vector<attention_row> rows = attention_rows(summary);
    if (rows.empty()) {
        put(out, "<p class=\"all-pass\">");
        put(out, all_pass_line(summary));
        put(out, "</p>\n");
        return;
    }
    const fleet_settings& settings = summary.settings;
    // The heading and every row test this same flag; if they differed, the cells would slip out
    // from under their headings.
    const bool grouped = summary.verdicts.groups.size() > 1;
    put(out, "<h2>Needs attention</h2>\n<p class=\"headline\">");
    put(out, attention_headline(summary, rows));
    put(out, "</p>\n<table class=\"attention\">\n<thead><tr><th>Machine</th>");
    put(out, grouped ? "<th>Group</th>" : "");
    put(out, "<th>Verdict</th><th>Ratio</th><th>");
    put(out, measure_heading(settings.measure));
    put(out, "</th><th>Why</th></tr></thead>\n<tbody>\n");
    std::size_t shown = 0;
    for (const attention_row& row : rows) {
        // shown is raised before the test, so row 16 ends the loop and 15 rows are written.
        if (++shown > MOST_ATTENTION_ROWS) {
            break;
        }
        const machine_verdict& verdict = *row.verdict;
        put(out, verdict.fails ? "<tr class=\"failed\">" : "<tr>");
        put(out, "<td title=\"");
        // The hover text has the whole label and the file name, since the cell itself may be cut.
        put_safe(out, verdict.label + " (" + verdict.file_name + ")");
        put(out, "\">");
        put_safe(out, cut_to_width(verdict.label, MOST_TEXT_COLUMNS));
        put(out, "</td>");
        if (grouped) {
            put(out, "<td>");
            // A verdict without a reference has no group to look up. Its cell is still written,
            // but empty, to keep the columns aligned.
            if (verdict.reference != reference_kind::none) {
                put_safe(out, short_group_name(summary.verdicts.groups.at(verdict.group)));
            }
            put(out, "</td>");
        }
        // A row whose machine pointer is null has no standing to take figures from, so its ratio
        // and score are dashes. The pointer is tested before each use.
        put(out, "<td class=\"whole\">" + row.word + "</td><td class=\"number\">" +
                     (row.machine != nullptr ? ratio_text(measured_ratio(summary, *row.machine))
                                             : std::string("-")) +
                     "</td><td class=\"number\">" +
                     (row.machine != nullptr
                          ? value_text(measured_score(*row.machine->entry, settings.measure).value)
                          : std::string("-")) +
                     "</td><td>");
        put_safe(out, joined(row.reasons, "; "));
        put(out, "</td></tr>\n");
    }
    put(out, "</tbody>\n</table>\n");
    // Tells how many rows were held back: 18 rows give "And 3 more".
    if (rows.size() > MOST_ATTENTION_ROWS) {
        put(out, "<p>And " + std::to_string(rows.size() - MOST_ATTENTION_ROWS) +
                     " more: the failing machines lead the chart and the facts below, and the "
                     "text report and the verdict file list them all.</p>\n");
    }
}

// One function writes both outlier items; slow picks the list and the wording. The item is written
// even when the list is empty, so the summary states that there are none.
void put_outlier_item(std::string& out, const fleet_summary& summary, bool slow) {
    const auto found = outliers(summary, slow);
    put(out, slow ? "<li>Slow outliers: " : "<li>Fast outliers: ");
    if (found.empty()) {
        put(out, "none.</li>\n");
        return;
    }
    std::vector<std::string> named;
    for (const machine_standing* machine : found) {
        named.push_back(
            short_label(*machine->entry) + " " +
            value_text(measured_score(*machine->entry, summary.settings.measure).value));
    }
    constexpr std::size_t most_named = 20;
    if (named.size() > most_named) {
        // The number left over has to be taken before the resize, which drops the names beyond the
        // twentieth. The closing "and 3 more" then becomes one more element and is joined with a
        // comma like the rest.
        const std::size_t more = named.size() - most_named;
        named.resize(most_named);
        named.push_back("and " + std::to_string(more) + " more");
    }
    put_safe(out, joined(named, ", "));
    put(out, ".</li>\n");
}

// Writes the summary as one list, from the reference through each rule in force to the outliers
// and groups. A rule appears when its threshold is above 0 or a reference file is given, so a list
// without rules means that none was asked for.
void put_summary(std::string& out, const fleet_summary& summary) {
    const fleet_settings& settings = summary.settings;
    put(out, "<h2>Summary</h2>\n<ul class=\"summary\">\n<li>");
    put(out, std::to_string(summary.machines.size()) + " results file" +
                 (summary.machines.size() == 1 ? "" : "s"));
    if (settings.unusable_files > 0) {
        put(out, "; " + std::to_string(settings.unusable_files) + " more left out");
    }
    const bool mixed = summary.architectures.size() > 1;
    // With several architectures and no finite overall reference there is no single figure to
    // print, so the medians of each architecture take its place. In every other case the reference
    // is named with its two scores.
    if (mixed && !std::isfinite(summary.reference_overall)) {
        put(out, ".</li>\n<li>Reference: the median of each group; no figure pools two "
                 "architectures: ");
        put_safe(out, architecture_medians(summary));
        put(out, ".</li>\n");
    } else {
        put(out, ".</li>\n<li>Reference: ");
        put_safe(out, reference_name(summary));
        put(out, ", overall result " + value_text(summary.reference_overall) +
                     ", optimized score " + value_text(summary.reference_optimized) + ".</li>\n");
    }
    // The coverage text is empty when there is nothing to say, and the item is then left out.
    if (const std::string coverage = reference_coverage(summary); !coverage.empty()) {
        put(out, "<li>");
        put_safe(out, coverage);
        put(out, ".</li>\n");
    }
    // With a baseline the reference item above gives the reference's figures, so the medians get
    // an item of their own: one per architecture in a mixed fleet, otherwise one for all.
    if (settings.baseline != nullptr && mixed) {
        put(out, "<li>Median per architecture: ");
        put_safe(out, architecture_medians(summary));
        put(out, ".</li>\n");
    } else if (settings.baseline != nullptr) {
        put(out, "<li>Fleet median: overall result " + value_text(summary.median_overall) +
                     ", optimized score " + value_text(summary.median_optimized) + ".</li>\n");
    }
    // Each rule on a line of its own, counting only the machines it judged.
    const auto put_rule = [&](const std::string& rule, verdict_kind verdict) {
        const auto found = machines_with_verdict(summary, verdict);
        // rule goes out unescaped: callers pass fixed wording, with at most a threshold and a
        // measure name filled in. The machine labels further down are escaped.
        put(out, "<li>" + rule + ": ");
        if (found.empty()) {
            put(out, "none fails.</li>\n");
        } else {
            put(out,
                std::to_string(found.size()) + " fail" + (found.size() == 1 ? "s" : "") + " (");
            put_safe(out, labels_of(found));
            put(out, ").</li>\n");
        }
    };
    const auto threshold_rule = [&](const char* rule, double threshold) {
        char text[160];
        // rule is a printf format and must take a number and then a string, in that order, as %g
        // and %s do here. %g prints a threshold of 0.9 as "0.9", without trailing zeros. Text
        // beyond 159 characters would be cut.
        std::snprintf(text, sizeof text, rule, threshold, measure_name(settings.measure));
        return std::string(text);
    };
    // A threshold of 0 means the rule is off. With a threshold and a reference file both, the line
    // says that a machine with an entry goes by 1 - its tolerance; with a reference file alone,
    // the second branch states just that rule.
    if (settings.fail_below > 0.0) {
        put_rule(threshold_rule("Validation: a machine fails below %g x the reference %s",
                                settings.fail_below) +
                     (settings.reference != nullptr ? " (with a reference entry: 1 - its tolerance)"
                                                    : ""),
                 verdict_kind::below);
    } else if (settings.reference != nullptr) {
        put_rule(std::string("Validation: a machine fails below (1 - its entry's tolerance) x "
                             "the reference ") +
                     measure_name(settings.measure),
                 verdict_kind::below);
    }
    if (settings.fail_below_previous > 0.0) {
        put_rule(threshold_rule("Validation: a machine fails below %g x its own earlier %s",
                                settings.fail_below_previous),
                 verdict_kind::below_previous);
        // Sits inside the check against earlier results because a shift is described by the same
        // threshold; without that threshold there is nothing to print.
        if (!summary.verdicts.shifts.empty()) {
            put_rule(threshold_rule("Fleet shift: below %g x their own earlier %s together "
                                    "with most of their group, not drained",
                                    settings.fail_below_previous),
                     verdict_kind::fleet_shift);
        }
    }
    if (settings.fail_below_history > 0.0) {
        put_rule(threshold_rule("Validation: a machine fails below %g x its usual %s",
                                settings.fail_below_history),
                 verdict_kind::below_history);
    }
    // This line needs a comparison that was asked for and at least one machine that could not take
    // part, so it never reads "none fails".
    if ((settings.fail_below > 0.0 || settings.fail_below_previous > 0.0) &&
        !machines_with_verdict(summary, verdict_kind::not_comparable).empty()) {
        put_rule("Not comparable: other settings than their reference's",
                 verdict_kind::not_comparable);
    }
    put(out, "<li>Outliers: ");
    put_safe(out, outlier_rule(summary));
    put(out, ".</li>\n");
    put_outlier_item(out, summary, true);
    put_outlier_item(out, summary, false);
    if (settings.measure == fleet_measure::manual) {
        put(out, "<li>Every file is a Manual run: machines are ranked by the Manual job's "
                 "score.</li>\n");
    }
    // The same test as for the group column of the attention table: a single group needs no list,
    // as the reference item above already describes it.
    if (summary.verdicts.groups.size() > 1) {
        put(out, "<li>One reference per ");
        put(out,
            settings.grouping == fleet_grouping::partition ? "Slurm partition" : "processor model");
        put(out, "; each ratio is to the machine's own group:<ul>\n");
        for (const fleet_group& group : summary.verdicts.groups) {
            put(out, "<li>");
            // Group names may take twice the columns of a table cell, as each has a line to
            // itself.
            put_safe(out, cut_to_width(group.name, 2 * MOST_TEXT_COLUMNS));
            put(out, std::string(": ") +
                         (group.reference == reference_kind::baseline ? "the baseline"
                          : group.reference == reference_kind::entry  ? "its reference entry"
                                                                      : "the median") +
                         " of " + std::to_string(group.comparable) +
                         " comparable, overall result " + value_text(group.reference_overall) +
                         ", optimized score " + value_text(group.reference_optimized) + ".</li>\n");
        }
        put(out, "</ul></li>\n");
    }
    put(out, "</ul>\n");
}

// The machine chart: one row per machine with its ratio to the reference as a mark and its
// overall result and optimized score as bars (whiskers from the lowest to the highest
// repetition), each with its number printed beside it; the fleet median, the baseline, the
// reference and the --fail-below ratio as vertical lines. Each row is one group with one
// hover text, which keeps the page of a thousand machines small. A long fleet is drawn in
// panels of MOST_ROWS_PER_PANEL rows, each with its axes at the top and at the bottom.
constexpr std::size_t MOST_ROWS_PER_PANEL = 40;
// Tall enough for a bar of 10 units and the failing-row shading around it; row positions, panel
// height and shading all derive from it.
constexpr double ROW_HEIGHT = 16.0;
// Leaves room above the first row for the headings at 12 and the tick labels at 33.
constexpr double CHART_TOP = 40.0;
constexpr double LABEL_LEFT = 4.0;
constexpr std::size_t LABEL_CHARACTERS = 24;
constexpr double NUMBER_GAP = 8.0; // from a number's right end to its panel
// The columns leave room for the number printed to the left of each panel: the ratio panel ends at
// 400 and the overall panel starts at 478, so a score has the space up to 470.
constexpr double RATIO_LEFT = 210.0;
constexpr double RATIO_WIDTH = 190.0;
constexpr double OVERALL_LEFT = 478.0;
constexpr double OPTIMIZED_LEFT = 760.0;
constexpr double SCORE_WIDTH = 190.0;
constexpr int SCORE_INTERVALS = 5;

// Row 0 has its middle at 40 + 8 = 48 and row 2 at 80. Rows count from the top of their own panel,
// not from the start of the fleet.
double row_middle(std::size_t row) {
    return CHART_TOP + ROW_HEIGHT * static_cast<double>(row) + ROW_HEIGHT / 2.0;
}

// About how wide a tick label is drawn at the chart's font size.
double label_width(const std::string& label) {
    // Goes by the number of bytes: "100" is taken as 18.6 units wide.
    return 6.2 * static_cast<double>(label.size());
}

// Grid lines at the ticks, labelled above the top and below the bottom, leaving out a label
// that would run into the one before.
void draw_axis_ticks(svg_canvas& svg, const chart_scale& scale, double bottom) {
    // Starts far to the left, so the first label is drawn wherever its tick lies.
    double last_right = -1e9;
    for (double tick : scale.axis().ticks) {
        const double x = scale.pixel(tick);
        svg.line(x, CHART_TOP - 4.0, x, bottom + 4.0, "grid");
        const std::string label = tick_label(tick);
        const double half = label_width(label) / 2.0;
        // Labels keep at least 4 units between them. If "100" is centred at 210, it ends at 219.3,
        // and a label of the same width is drawn from x = 232.6 on. A tick whose label is left out
        // still has its grid line.
        if (x - half >= last_right + 4.0) {
            svg.text(x, CHART_TOP - 7.0, "middle", "axis", label);
            svg.text(x, bottom + 15.0, "middle", "axis", label);
            last_right = x + half;
        }
    }
}

// What the score columns need besides the rows. It is made once per measure and shared by every
// panel of rows, so a bar of the same length means the same score in each of them.
struct score_panel {
    fleet_measure measure;
    chart_scale scale;
    double median;
    double baseline; // NaN without a baseline
};

score_panel score_panel_of(const fleet_summary& summary, fleet_measure measure, double left) {
    const bool overall = measure == fleet_measure::overall;
    const double baseline =
        summary.settings.baseline != nullptr
            ? (overall ? summary.reference_overall : summary.reference_optimized)
            : NAN;
    // The baseline counts towards the top of the axis, as it need not be one of the machines drawn
    // and its line could otherwise fall outside the panel.
    double highest = std::isfinite(baseline) ? baseline : 0.0;
    for (const machine_standing& machine : summary.machines) {
        const fleet_score& score = measured_score(*machine.entry, measure);
        // The highest repetition counts as well, so that whiskers fit. Without a range 0 stands in
        // for it, which cannot raise the maximum; NaN is skipped.
        for (double value : {score.value, score.has_range ? score.maximum : 0.0}) {
            if (std::isfinite(value)) {
                highest = std::max(highest, value);
            }
        }
    }
    // Bars grow from 0, so the axis is linear and starts there, unlike the logarithmic axis of the
    // ratios.
    return {measure, chart_scale(linear_axis(highest, SCORE_INTERVALS), left, left + SCORE_WIDTH),
            overall ? summary.median_overall : summary.median_optimized, baseline};
}

void draw_heading(svg_canvas& svg, double left, std::string_view heading) {
    svg.text(left, 12.0, "start", "heading", heading);
}

// The fleet median and the baseline, drawn over the bars.
void draw_panel_lines(svg_canvas& svg, const score_panel& panel, double bottom) {
    if (std::isfinite(panel.median)) {
        const double x = panel.scale.pixel(panel.median);
        svg.line(x, CHART_TOP, x, bottom, "median", "fleet median " + value_text(panel.median));
    }
    if (std::isfinite(panel.baseline)) {
        const double x = panel.scale.pixel(panel.baseline);
        svg.line(x, CHART_TOP, x, bottom, "baseline", "baseline " + value_text(panel.baseline));
    }
}

// Draws one score of one row: the number to the left, the bar, and the whisker when there is a
// range. The number comes before the test for a drawable value, so a row without one still shows
// how value_text writes it.
void draw_score_bar(svg_canvas& svg, const score_panel& panel, const fleet_score& score, double y,
                    bool failed) {
    const double left = panel.scale.pixel(0.0);
    svg.text(left - NUMBER_GAP, y + 4.0, "end", failed ? "number failed" : "number",
             value_text(score.value));
    // Catches NaN, infinity, zero and negative scores: none gives a bar of a positive, finite
    // length.
    if (!(std::isfinite(score.value) && score.value > 0.0)) {
        svg.text(left + 2.0, y + 4.0, "start", "axis", "no value");
        return;
    }
    const char* colour = panel.measure == fleet_measure::overall ? "overall" : "optimized";
    // The bar reaches 5 units above and below the middle, leaving 3 units to the row's edge on
    // both sides. Failing overrides the colour of the measure.
    svg.rectangle(left, y - 5.0, panel.scale.pixel(score.value) - left, 10.0,
                  failed ? "low" : colour);
    // has_range alone is not enough: a minimum or maximum can still be NaN, which has no pixel
    // position.
    if (score.has_range && std::isfinite(score.minimum) && std::isfinite(score.maximum)) {
        svg.whisker(panel.scale.pixel(score.minimum), panel.scale.pixel(score.maximum), y, 4.0,
                    "whisker");
    }
}

std::string score_hover_text(const fleet_entry& entry, fleet_measure measure) {
    const fleet_score& score = measured_score(entry, measure);
    std::string text = std::string(measure_name(measure)) + " " + value_text(score.value);
    if (score.has_range) {
        text += " (" + std::to_string(entry.repetitions) +
                " repetitions: " + value_text(score.minimum) + " to " + value_text(score.maximum) +
                ")";
    }
    return text;
}

// Ratios from 0.01 to 100; one beyond is drawn at the edge, its number printed beside it.
constexpr double LOWEST_RATIO_DRAWN = 0.01;
constexpr double HIGHEST_RATIO_DRAWN = 100.0;

chart_scale ratio_scale_of(const fleet_summary& summary) {
    const double threshold = summary.settings.fail_below;
    // 1 is part of the range from the start, so the reference line lies on the axis even when all
    // machines are on one side of it. A threshold of 0 is kept out because a logarithmic axis has
    // no place for it.
    double lowest = threshold > 0.0 ? std::min(1.0, threshold) : 1.0;
    double highest = std::max(1.0, threshold);
    for (const machine_standing& machine : summary.machines) {
        const double ratio = measured_ratio(summary, machine);
        // A ratio of 0 or less has no logarithm; its row gets the words "no ratio" instead of a
        // mark.
        if (std::isfinite(ratio) && ratio > 0.0) {
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
        }
    }
    return chart_scale(logarithmic_axis(lowest, highest, LOWEST_RATIO_DRAWN, HIGHEST_RATIO_DRAWN),
                       RATIO_LEFT, RATIO_LEFT + RATIO_WIDTH);
}

void draw_ratio_lines(svg_canvas& svg, const fleet_summary& summary, const chart_scale& scale,
                      double bottom) {
    svg.line(scale.pixel(1.0), CHART_TOP, scale.pixel(1.0), bottom, "reference",
             "the reference's " + std::string(measure_name(summary.settings.measure)));
    // Without the --fail-below setting there is no threshold line.
    if (summary.settings.fail_below > 0.0) {
        const double x = scale.pixel(summary.settings.fail_below);
        svg.line(x, CHART_TOP, x, bottom, "threshold",
                 "--fail-below " + ratio_text(summary.settings.fail_below));
    }
}

// Draws the ratio as a number and a mark. Shape and colour follow the below flag, the ring follows
// the outlier flag, and a machine can carry both.
void draw_ratio_mark(svg_canvas& svg, const chart_scale& scale, const machine_standing& machine,
                     double ratio, double y) {
    svg.text(RATIO_LEFT - NUMBER_GAP, y + 4.0, "end", machine.below ? "number failed" : "number",
             ratio_text(ratio));
    if (!(std::isfinite(ratio) && ratio > 0.0)) {
        svg.text(RATIO_LEFT + 2.0, y + 4.0, "start", "axis", "no ratio");
        return;
    }
    const double x = scale.pixel(ratio);
    if (machine.below) {
        svg.rectangle(x - 4.0, y - 4.0, 8.0, 8.0, "low");
    } else {
        svg.circle(x, y, 4.0, "dot");
    }
    if (machine.outlier) {
        // The ring's radius of 7 leaves the dot or square of 4 inside it visible.
        svg.circle(x, y, 7.0, "ring");
    }
}

// Gathers the whole story of a row for hovering: file, start, both scores with their ranges, the
// ratio, the verdict and the reasons. It returns plain text, so the escaping is left to the code
// that writes it out.
std::string row_hover_text(const fleet_summary& summary, const machine_standing& machine) {
    const fleet_entry& entry = *machine.entry;
    const fleet_measure measure = summary.settings.measure;
    std::string hover = entry.label + " (" + entry.file_name + "), started " +
                        short_time(entry.start_time) + ": " +
                        score_hover_text(entry, fleet_measure::overall) + "; " +
                        score_hover_text(entry, fleet_measure::optimized) + "; " +
                        ratio_text(measured_ratio(summary, machine)) + " x the reference's " +
                        measure_name(measure);
    const machine_verdict& verdict = verdict_of(summary, machine);
    const std::vector<std::string> reasons = machine_reasons(summary, machine);
    hover += std::string("; ") + verdict_name(verdict.verdict) + (verdict.fails ? " (fails)" : "");
    if (!reasons.empty()) {
        hover += "; " + joined(reasons, "; ");
    }
    return hover;
}

// Draws the rows first to first + count - 1 as one SVG. The caller keeps that range within
// summary.machines and passes the scales it made for the whole fleet.
void put_machine_panel(std::string& out, const fleet_summary& summary, std::size_t first,
                       std::size_t count, const score_panel& overall, const score_panel& optimized,
                       const chart_scale& ratios) {
    // 40 rows end at 40 + 640 = 680; the 22 units added below hold the bottom tick labels, which
    // sit 15 units under the last row.
    const double bottom = CHART_TOP + ROW_HEIGHT * static_cast<double>(count);
    // Rows are counted from 1 for the reader: first = 40 with a count of 40 reads "rows 41 to 80".
    const std::string name = "Scores and ratios per machine, rows " + std::to_string(first + 1) +
                             " to " + std::to_string(first + count) + " of " +
                             std::to_string(summary.machines.size());
    svg_canvas svg(out, PAGE_WIDTH, static_cast<int>(bottom) + 22, name);
    const fleet_measure measure = summary.settings.measure;
    draw_heading(svg, LABEL_LEFT, "Machine");
    // Several groups are tested first, as each ratio is then to the machine's own group even when
    // there is a baseline.
    draw_heading(svg, RATIO_LEFT - 50.0,
                 summary.verdicts.groups.size() > 1     ? "Ratio to its group's reference"
                 : summary.settings.baseline != nullptr ? "Ratio to the baseline"
                                                        : "Ratio to the fleet median");
    draw_heading(svg, OVERALL_LEFT - 50.0, "Overall result");
    draw_heading(svg, OPTIMIZED_LEFT - 50.0, "Optimized score");
    // SVG paints in the order of its elements, so the grid comes first and lies under the bars and
    // marks.
    draw_axis_ticks(svg, ratios, bottom);
    draw_axis_ticks(svg, overall.scale, bottom);
    draw_axis_ticks(svg, optimized.scale, bottom);
    for (std::size_t row = 0; row < count; ++row) {
        const machine_standing& machine = summary.machines[first + row];
        const fleet_entry& entry = *machine.entry;
        // Everything drawn until close_group belongs to this row and shares its hover text; each
        // pass of the loop has to close the group it opened.
        svg.open_group(row_hover_text(summary, machine));
        const double y = row_middle(row);
        if (machine.below) {
            // The shading precedes the row's label and marks, or it would cover them.
            svg.rectangle(0.0, y - ROW_HEIGHT / 2.0, PAGE_WIDTH, ROW_HEIGHT, "failed-row");
        }
        svg.text(LABEL_LEFT, y + 4.0, "start", "", shortened(entry.label, LABEL_CHARACTERS));
        draw_ratio_mark(svg, ratios, machine, measured_ratio(summary, machine), y);
        // Just the bar of the measure the machines are judged by turns to the failing colour. In a
        // Manual comparison neither bar does, and the ratio mark and the shading show the failure.
        draw_score_bar(svg, overall, entry.overall, y,
                       machine.below && measure == fleet_measure::overall);
        draw_score_bar(svg, optimized, entry.optimized, y,
                       machine.below && measure == fleet_measure::optimized);
        svg.close_group();
    }
    // The lines last, above the shading of failing rows, where they matter most.
    draw_ratio_lines(svg, summary, ratios, bottom);
    draw_panel_lines(svg, overall, bottom);
    draw_panel_lines(svg, optimized, bottom);
    svg.finish();
}

void put_machine_chart(std::string& out, const fleet_summary& summary) {
    put(out, "<h2>Scores per machine</h2>\n<p class=\"note\">One row per results file, ");
    // States the order the rows are in; the sorting itself is not done here, as summary.machines
    // is drawn in the order it comes.
    switch (summary.settings.order) {
    case fleet_order::worst_first:
        put(out, "worst first: the machines that fail validation, then the lowest ");
        put(out, measure_name(summary.settings.measure));
        break;
    case fleet_order::best_first:
        put(out, "best ");
        put(out, measure_name(summary.settings.measure));
        put(out, " first");
        break;
    case fleet_order::name:
        put(out, "by name");
        break;
    }
    put(out, ". Each number is printed beside its mark. Ratio: dot, or orange square when the "
             "machine fails validation; orange ring: outlier; solid line: the reference; dashed "
             "orange line: --fail-below. Bars: the file's score (the median repetition's); "
             "whiskers: lowest to highest over its repetitions; dashed green line: fleet "
             "median; solid purple line: baseline. Hover over a row for its details.</p>\n");
    const score_panel overall = score_panel_of(summary, fleet_measure::overall, OVERALL_LEFT);
    const score_panel optimized = score_panel_of(summary, fleet_measure::optimized, OPTIMIZED_LEFT);
    const chart_scale ratios = ratio_scale_of(summary);
    // 95 machines give panels starting at 0, 40 and 80, the last with 15 rows. The loop condition
    // keeps first below the size, so the unsigned subtraction cannot wrap. An empty fleet draws no
    // panel.
    for (std::size_t first = 0; first < summary.machines.size(); first += MOST_ROWS_PER_PANEL) {
        put_machine_panel(out, summary, first,
                          std::min(MOST_ROWS_PER_PANEL, summary.machines.size() - first), overall,
                          optimized, ratios);
    }
}

// The margins at both sides hold the rate labels, which end 4 units left of the frame and start 4
// units right of it.
constexpr double KERNEL_LEFT = 56.0;
constexpr double KERNEL_RIGHT = 910.0;
constexpr double KERNEL_TOP = 12.0;
constexpr double KERNEL_BOTTOM = 352.0;
// Leaves 24 units below the frame for the kernel numbers, written 16 units under it.
constexpr int KERNEL_CHART_HEIGHT = 376;

// Gives the middle of a kernel's column for an index from 0. With 24 kernels a column is about
// 35.6 units wide, so index 0 lies near 73.8 and index 23 near 892.2.
double kernel_x(int kernel) {
    const double column = (KERNEL_RIGHT - KERNEL_LEFT) / KERNEL_COUNT;
    return KERNEL_LEFT + column * (kernel + 0.5);
}

// kernel is an index from 0, while the reader sees numbers from 1: index 0 is titled "kernel 1".
std::string kernel_title(int kernel) {
    return "kernel " + std::to_string(kernel + 1) + " " + kernel_names[kernel];
}

// Rates from 1e-300 to 1e300 MFLOPS; one beyond is drawn at the edge.
constexpr double LOWEST_RATE_DRAWN = 1e-300;
constexpr double HIGHEST_RATE_DRAWN = 1e300;

// Round values around every rate of the chart's job.
chart_scale kernel_scale(const fleet_summary& summary) {
    double lowest = INFINITY;
    double highest = 0.0;
    for (const machine_standing& machine : summary.machines) {
        // A machine can be without the job the chart shows; it adds nothing to the scale and has
        // no line either.
        if (machine.kernel_job == nullptr) {
            continue;
        }
        for (double rate : machine.kernel_job->rates) {
            if (std::isfinite(rate) && rate > 0.0) {
                lowest = std::min(lowest, rate);
                highest = std::max(highest, rate);
            }
        }
    }
    // The bottom is passed as the start of the pixel range because SVG's y grows downwards: the
    // lowest rate lands at 352 and the highest at 12.
    return chart_scale(logarithmic_axis(lowest, highest, LOWEST_RATE_DRAWN, HIGHEST_RATE_DRAWN),
                       KERNEL_BOTTOM, KERNEL_TOP);
}

void draw_kernel_axes(svg_canvas& svg, const chart_scale& scale) {
    // Starts below any tick, so the first label is drawn.
    double last_top = 1e9;
    for (double tick : scale.axis().ticks) {
        const double y = scale.pixel(tick);
        svg.line(KERNEL_LEFT, y, KERNEL_RIGHT, y, "grid");
        // Relies on ticks that rise, so that y falls from one to the next. After a label at 352
        // the next needs a y of 340 or less; ticks in between keep their grid line without a
        // label.
        if (y + 12.0 <= last_top) {
            const std::string label = tick_label(tick);
            svg.text(KERNEL_LEFT - 4.0, y + 4.0, "end", "axis", label);
            svg.text(KERNEL_RIGHT + 4.0, y + 4.0, "start", "axis", label);
            last_top = y;
        }
    }
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        svg.text(kernel_x(k), KERNEL_BOTTOM + 16.0, "middle", "axis", std::to_string(k + 1),
                 kernel_title(k));
    }
    svg.rectangle(KERNEL_LEFT, KERNEL_TOP, KERNEL_RIGHT - KERNEL_LEFT, KERNEL_BOTTOM - KERNEL_TOP,
                  "frame");
}

// The colour of a machine, and after the first seven a dash pattern as well.
std::string colour_class(std::size_t index) {
    char text[16];
    // Index 9 gives "c2": the colours repeat after seven machines.
    std::snprintf(text, sizeof text, "c%zu", index % COLOUR_COUNT);
    return text;
}

std::string line_classes(std::size_t index) {
    char text[32];
    // The dash pattern changes with each round of colours: index 9 gives "line c2 d1". d0 has no
    // rule in the style sheet and so stays solid. Seven colours with three patterns make 21
    // styles, and index 21 looks like index 0 again.
    std::snprintf(text, sizeof text, "line c%zu d%zu", index % COLOUR_COUNT,
                  index / COLOUR_COUNT % 3);
    return text;
}

// Every machine's 24 rates as a line (a gap where the file has no rate), a dot per rate.
void draw_machine_lines(svg_canvas& svg, const fleet_summary& summary, const chart_scale& scale) {
    for (std::size_t i = 0; i < summary.machines.size(); ++i) {
        const machine_standing& machine = summary.machines[i];
        if (machine.kernel_job == nullptr) {
            continue;
        }
        const std::string classes = line_classes(i);
        std::string points;
        // Writes the points gathered so far as one polyline and starts afresh. It does nothing
        // without points, so two missing rates in a row leave no empty element.
        const auto end_line = [&] {
            if (!points.empty()) {
                svg.polyline(points, classes, short_label(*machine.entry));
                points.clear();
            }
        };
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            const double rate = machine.kernel_job->rates[k];
            // A missing rate ends the line instead of bridging the gap: without a rate for kernel
            // 5 there is one line over kernels 1 to 4 and another from 6 on.
            if (!(std::isfinite(rate) && rate > 0.0)) {
                end_line();
                continue;
            }
            points += svg_canvas::point(kernel_x(k), scale.pixel(rate));
        }
        // The last stretch has no gap after it to end it; without this call a machine with all its
        // rates would have no line.
        end_line();
        // The dots follow in a loop of their own, so they lie above the machine's lines. A rate
        // between two gaps shows by its dot alone, as a polyline of a single point draws nothing.
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            const double rate = machine.kernel_job->rates[k];
            if (std::isfinite(rate) && rate > 0.0) {
                svg.circle(kernel_x(k), scale.pixel(rate), 2.5, colour_class(i),
                           short_label(*machine.entry) + ", " + kernel_title(k) + ": " +
                               value_text(rate) + " MFLOPS");
            }
        }
    }
}

// Per kernel a box from the lower to the upper quartile with the median, whiskers to the
// lowest and highest rate that is not an outlier, and every outlier as a named ring.
void draw_distributions(svg_canvas& svg, const kernel_spread* spreads, const chart_scale& scale) {
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const kernel_spread& spread = spreads[k];
        // No machine has a rate for this kernel, so there are no quartiles to draw; its column
        // stays empty.
        if (spread.count == 0) {
            continue;
        }
        const double x = kernel_x(k);
        const std::string title = kernel_title(k) + ": " + std::to_string(spread.count) +
                                  " machines, median " + value_text(spread.median) +
                                  ", quartiles " + value_text(spread.lower_quartile) + " and " +
                                  value_text(spread.upper_quartile) + ", whiskers " +
                                  value_text(spread.lower_whisker) + " to " +
                                  value_text(spread.upper_whisker) + " MFLOPS";
        // The whisker runs in one piece behind the box, which is drawn over it half transparent,
        // with the median line on top.
        svg.line(x, scale.pixel(spread.lower_whisker), x, scale.pixel(spread.upper_whisker),
                 "whisker", title);
        for (double end : {spread.lower_whisker, spread.upper_whisker}) {
            svg.line(x - 5.0, scale.pixel(end), x + 5.0, scale.pixel(end), "whisker");
        }
        const double top = scale.pixel(spread.upper_quartile);
        // The upper quartile is the higher rate and so has the smaller y: it is the top of the
        // box, and the lower quartile minus the top gives a height that is not negative.
        svg.rectangle(x - 9.0, top, 18.0, scale.pixel(spread.lower_quartile) - top, "box", title);
        svg.line(x - 9.0, scale.pixel(spread.median), x + 9.0, scale.pixel(spread.median),
                 "box-median", title);
        // The outliers lie beyond the whiskers, so each needs a ring of its own with the machine's
        // name on hover.
        for (const auto& [entry, rate] : spread.outliers) {
            svg.circle(x, scale.pixel(rate), 3.5, "ring",
                       short_label(*entry) + ", " + kernel_title(k) + ": " + value_text(rate) +
                           " MFLOPS, outlier");
        }
    }
}

void put_machine_legend(std::string& out, const fleet_summary& summary) {
    constexpr int columns = 4;
    // Rounds up to whole rows: 9 machines in 4 columns give (9 + 3) / 4 = 3 rows and a canvas 52
    // units high.
    const int rows = static_cast<int>((summary.machines.size() + columns - 1) / columns);
    svg_canvas svg(out, PAGE_WIDTH, rows * 16 + 4, "Legend: one line per machine");
    for (std::size_t i = 0; i < summary.machines.size(); ++i) {
        // Fills row by row: the first four machines start at 8, 244, 480 and 716, and the fifth
        // begins the second row at 8.
        const double x = 8.0 + 236.0 * static_cast<double>(i % columns);
        const double y = 10.0 + 16.0 * static_cast<double>(i / columns);
        // Uses the same index in summary.machines as draw_machine_lines, which is what makes a
        // legend entry match its line.
        svg.line(x, y, x + 28.0, y, line_classes(i));
        svg.circle(x + 14.0, y, 2.5, colour_class(i));
        svg.text(x + 34.0, y + 4.0, "start", "", shortened(summary.machines[i].entry->label, 30),
                 short_label(*summary.machines[i].entry));
    }
    svg.finish();
}

void put_kernel_chart(std::string& out, const fleet_summary& summary) {
    put(out, "<h2>Kernel rates</h2>\n");
    // Without a job type there is nothing to scale or draw, so a note takes the chart's place
    // before any canvas is opened.
    if (summary.kernel_job_type.empty()) {
        put(out, "<p class=\"note\">No file holds a job with kernel rates.</p>\n");
        return;
    }
    put(out, "<p class=\"note\">MFLOPS of the 24 kernels in the ");
    put_safe(out, kernel_job_name(summary));
    put(out, " job, on a logarithmic scale. ");
    // The explanation has to fit the view chosen in the summary: the distribution view draws boxes
    // and rings, the other one line per machine.
    if (summary.distribution_view) {
        put(out, "With more than " + std::to_string(MOST_MACHINES_DRAWN_ONE_BY_ONE) +
                     " machines, each kernel shows the fleet's distribution: the box spans the "
                     "middle half of the machines with the median across it, the whiskers reach "
                     "the lowest and highest rate that is not an outlier, and each outlier (" +
                     std::to_string(static_cast<int>(OUTLIER_DEVIATIONS)) +
                     " x 1.4826 x MAD from the median) is a ring named on hover and below.");
    } else {
        put(out, "One line per machine; a gap is a rate the file does not have. Hover over a "
                 "kernel number for its name.");
    }
    put(out, "</p>\n");
    if (!summary.distribution_view) {
        // The legend is an SVG of its own and is finished before the chart's canvas opens, as both
        // append to the same string.
        put_machine_legend(out, summary);
    }
    // One scale over all machines: in a mixed fleet the charts of the architectures then share
    // their axis and can be compared by height.
    const chart_scale scale = kernel_scale(summary);
    if (!summary.distribution_view) {
        svg_canvas svg(out, PAGE_WIDTH, KERNEL_CHART_HEIGHT, "Kernel rates in MFLOPS, logarithmic");
        draw_kernel_axes(svg, scale);
        draw_machine_lines(svg, summary, scale);
        svg.finish();
        return;
    }
    // One distribution per architecture: no box or outlier pools two of them.
    const bool mixed = summary.architectures.size() > 1;
    for (const architecture_figures& figures : summary.architectures) {
        // A mixed fleet uses the figures of each architecture; otherwise the fleet-wide ones
        // serve, drawn once and without a heading.
        const kernel_spread* spreads = mixed ? figures.kernels : summary.kernels;
        if (mixed) {
            put(out, "<p class=\"note\">");
            put_safe(out, figures.architecture + " machines (" + std::to_string(figures.machines) +
                              "):");
            put(out, "</p>\n");
        }
        svg_canvas svg(out, PAGE_WIDTH, KERNEL_CHART_HEIGHT,
                       mixed ? "Kernel rates in MFLOPS, logarithmic, " + figures.architecture
                             : std::string("Kernel rates in MFLOPS, logarithmic"));
        draw_kernel_axes(svg, scale);
        draw_distributions(svg, spreads, scale);
        svg.finish();
        put(out, "<ul class=\"note\">\n");
        // Below each chart its outliers are named in text as well, kernel by kernel; a kernel
        // without outliers gets no item.
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            if (spreads[k].outliers.empty()) {
                continue;
            }
            put(out, "<li>Kernel ");
            put_safe(out, std::to_string(k + 1) + " " + kernel_names[k] + ": " +
                              outlier_names(spreads[k]));
            put(out, "</li>\n");
        }
        put(out, "</ul>\n");
        if (!mixed) {
            break;
        }
    }
}

// A cell of a text from a file: cut to MOST_TEXT_COLUMNS, the full text on hover when cut.
void put_cell(std::string& out, const std::string& text, bool whole = false) {
    const std::string cut = cut_to_width(text, MOST_TEXT_COLUMNS);
    put(out, whole ? "<td class=\"whole\"" : "<td");
    // The hover text is added just when cutting changed the text, so a short cell does not repeat
    // itself.
    if (cut != text) {
        put(out, " title=\"");
        put_safe(out, text);
        put(out, "\"");
    }
    put(out, ">");
    put_safe(out, cut);
    put(out, "</td>");
}

void put_warnings_cell(std::string& out, const fleet_summary& summary,
                       const machine_standing& machine) {
    const fleet_entry& entry = *machine.entry;
    // The full warnings of every machine of a small fleet, and of the machines that stand
    // out in a large one (a thousand copies of the same warnings would fill the page).
    const bool explained = !summary.distribution_view || machine.below || machine.outlier;
    // An empty cell is still written, since the row needs one for each heading. In a large fleet a
    // machine that neither fails nor is an outlier gets the kinds of its warnings without the full
    // texts.
    if (entry.warnings.empty()) {
        put(out, "<td></td>");
    } else if (!explained) {
        put_cell(out, warning_kinds(entry));
    } else {
        // One line of the hover text per warning.
        put(out, "<td><span title=\"");
        for (std::size_t i = 0; i < entry.warnings.size(); ++i) {
            // The line break goes through put because escaping would turn its ampersand into
            // visible text. The warnings themselves come from a file and are escaped.
            put(out, i > 0 ? "&#10;" : "");
            put_safe(out, entry.warnings[i]);
        }
        put(out, "\">");
        put_safe(out, warning_kinds(entry));
        put(out, "</span></td>");
    }
}

// Facts that are the same for the whole fleet are stated once in a sentence, and just the
// differing ones become columns. This keeps the table narrow when the machines are alike.
void put_facts(std::string& out, const fleet_summary& summary) {
    const fleet_facts facts = split_facts(summary);
    put(out, "<h2>Facts behind the numbers</h2>\n");
    if (!facts.shared.empty()) {
        put(out, "<p>Every machine: ");
        std::vector<std::string> shared;
        for (const auto& [column, value] : facts.shared) {
            shared.push_back(std::string(column->heading) + " " + value);
        }
        put_safe(out, joined(shared, "; "));
        put(out, ".</p>\n");
    }
    put(out, "<p class=\"note\">The table lists what differs between machines. Shaded rows fail "
             "validation. Hover over the warnings for their full text");
    put(out,
        summary.distribution_view ? " (given for the machines that fail or are outliers)" : "");
    put(out, ".</p>\n<table>\n<thead><tr><th>Machine</th><th>Start (UTC)</th><th>File</th>");
    // The headings and the cells of each row walk the same list, facts.differing, in the same
    // order; that keeps every value under its heading.
    for (const fact_column* column : facts.differing) {
        put(out, "<th>");
        put(out, column->heading);
        put(out, "</th>");
    }
    put(out, "</tr></thead>\n<tbody>\n");
    for (const machine_standing& machine : summary.machines) {
        const fleet_entry& entry = *machine.entry;
        put(out, machine.below ? "<tr class=\"failed\">" : "<tr>");
        put_cell(out, entry.label);
        put_cell(out, short_time(entry.start_time), true);
        put_cell(out, entry.file_name);
        for (const fact_column* column : facts.differing) {
            // The string_view compares the characters, where two plain pointers would compare
            // addresses. The column is recognised by its heading: under another heading its
            // warnings would be written as an ordinary cell, without the full texts on hover.
            if (std::string_view(column->heading) == "Warnings") {
                put_warnings_cell(out, summary, machine);
            } else {
                // whole puts the cell in the class that forbids line breaks, as for the start time
                // above.
                put_cell(out, column->value(summary, entry), column->whole);
            }
        }
        put(out, "</tr>\n");
    }
    put(out, "</tbody>\n</table>\n");
}

} // namespace

std::string fleet_html_page(const fleet_summary& summary) {
    std::string out;
    // An estimate that saves repeated copying while the string grows: 1000 machines reserve about
    // 1.8 million bytes. It is no limit, and a longer page still grows past it.
    out.reserve(4096 + summary.machines.size() * 1800);
    put(out, "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
             "<meta charset=\"utf-8\"/>\n<title>Morvanic fleet report</title>\n<style>\n");
    put(out, style_sheet);
    put(out, "</style>\n</head>\n<body>\n<h1>Morvanic fleet report</h1>\n");
    // Shifts come before all else on the page, one paragraph for each group that moved; without
    // any, the page opens with what needs attention.
    for (const fleet_shift& shift : summary.verdicts.shifts) {
        put(out, "<p class=\"shift\">");
        put_safe(out, fleet_shift_line(summary.verdicts, shift));
        put(out, "</p>\n");
    }
    put_attention(out, summary);
    // This goes out unescaped, so fleet_history_html has to return finished markup with its texts
    // already escaped.
    put(out, fleet_history_html(summary));
    put_summary(out, summary);
    put_machine_chart(out, summary);
    put_kernel_chart(out, summary);
    put_facts(out, summary);
    put(out, "</body>\n</html>\n");
    return out;
}
