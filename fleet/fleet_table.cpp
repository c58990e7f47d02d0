/*
 * Writes the fleet summary as plain text: heading, what needs attention, machines, kernel rates
 * and facts, appended one after another to a single string. The sections work out no scores of
 * their own; they read the summary and word what it holds. Tables pass through text_table, which
 * stores whole rows first, since a column's width is known only when its last row is in. Labels
 * and file names go through shown_text before they are cut and measured. Some columns depend on
 * the settings, so a heading, its alignment flags and its rows have to change together.
 */
#include "fleet/fleet_table.h"

#include "fleet/fleet_shift.h"
#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "report/markup_text.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A free-text cell at the end of a row (reasons, named outliers) may be this wide: it pads no
// other row, but one long text must not make a line of megabytes either.
constexpr std::size_t MOST_LAST_CELL_COLUMNS = 300;

// Rows of cells in aligned columns by display width, two spaces apart; the columns marked
// numeric are aligned to the right. The first row is the heading. Cells must already be safe
// to show; each is cut to MOST_TEXT_COLUMNS (the last to MOST_LAST_CELL_COLUMNS), so that one
// long text cannot widen every row.
class text_table {
  public:
    // own_text: columns of this program's own words (kernel names), never cut.
    explicit text_table(std::vector<bool> numeric, std::vector<bool> own_text = {})
        : numeric_(std::move(numeric)), own_text_(std::move(own_text)) {
        // numeric_ sets the number of columns, and a row may have no more cells than that. Callers
        // may name just the leading own-text columns, as {true} for the first; the rest are filled
        // with false, so add can index both vectors alike.
        own_text_.resize(numeric_.size(), false);
    }
    void add(std::vector<std::string> row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!own_text_[i]) {
                // The test uses the column count, not the row's length, so in a shorter row the
                // final cell still gets the narrow limit.
                row[i] = cut_to_width(row[i], i + 1 == numeric_.size() ? MOST_LAST_CELL_COLUMNS
                                                                       : MOST_TEXT_COLUMNS);
            }
        }
        rows_.push_back(std::move(row));
    }

    void append_to(std::string& out) const {
        // First pass: the widest cell of each column, heading included, in display columns rather
        // than bytes, because a character can take several bytes or fill two columns.
        std::vector<std::size_t> widths(numeric_.size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                widths[i] = std::max(widths[i], display_width(row[i]));
            }
        }
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                // Cannot go below zero, since widths[i] is the maximum over these same cells. With
                // a width of 8 and a cell of 5, three spaces go before a number or after a text.
                const std::string padding(widths[i] - display_width(row[i]), ' ');
                if (i > 0) {
                    line += "  ";
                }
                line += numeric_[i] ? padding + row[i] : row[i] + padding;
            }
            // Left-aligned cells at the end leave spaces behind. For a line of spaces alone
            // find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + "\n";
        }
    }

  private:
    std::vector<bool> numeric_;
    std::vector<bool> own_text_;
    std::vector<std::vector<std::string>> rows_;
};

std::string range_text(const fleet_score& score) {
    if (!score.has_range) {
        return "";
    }
    return value_text(score.minimum) + "-" + value_text(score.maximum);
}

// What needs attention first: every machine that fails or has another verdict than a plain
// pass, the slow outliers and the files that do not count, each with its reasons; or one line
// saying that none does.
void append_attention(std::string& out, const fleet_summary& summary) {
    const std::vector<attention_row> rows = attention_rows(summary);
    if (rows.empty()) {
        out += all_pass_line(summary) + "\n";
        return;
    }
    const fleet_settings& settings = summary.settings;
    out += "\nNeeds attention\n";
    const bool grouped = summary.verdicts.groups.size() > 1;
    // The group's column only where there is more than one group.
    const auto shaped = [&](std::vector<std::string> row) {
        if (!grouped) {
            row.erase(row.begin() + 1);
        }
        return row;
    };
    // Six flags with the group column, five without: they must match the rows that shaped returns,
    // whose second cell is dropped in the same case.
    text_table table(grouped ? std::vector<bool>{false, false, false, true, true, false}
                             : std::vector<bool>{false, false, true, true, false});
    table.add(
        shaped({"Machine", "Group", "Verdict", "Ratio", measure_heading(settings.measure), "Why"}));
    for (const attention_row& row : rows) {
        // A verdict without a reference has no group to name, so its group index is not looked up
        // and the cell stays empty.
        const bool has_group = grouped && row.verdict->reference != reference_kind::none;
        // The order of cells follows the heading above. A row without a standing, such as a file
        // that does not count, shows "-" for ratio and score, as there is nothing to read them
        // from.
        table.add(shaped(
            {shown_text(row.verdict->label),
             has_group
                 ? shown_text(short_group_name(summary.verdicts.groups.at(row.verdict->group)))
                 : "",
             row.word,
             row.machine != nullptr ? ratio_text(measured_ratio(*row.machine, settings.measure))
                                    : "-",
             row.machine != nullptr
                 ? value_text(measured_score(*row.machine->entry, settings.measure).value)
                 : "-",
             shown_text(joined(row.reasons, "; "))}));
    }
    table.append_to(out);
}

std::string outlier_list(const fleet_summary& summary, bool slow) {
    constexpr std::size_t most_named = 20;
    const auto found = outliers(summary, slow);
    std::vector<std::string> named;
    // The most extreme scores come first in the list, so the cap drops the milder ones: of 27
    // found, 20 are named and the line ends with "and 7 more".
    for (std::size_t i = 0; i < found.size() && i < most_named; ++i) {
        named.push_back(
            cut_to_width(shown_text(found[i]->entry->label), MOST_TEXT_COLUMNS) + " " +
            value_text(measured_score(*found[i]->entry, summary.settings.measure).value));
    }
    if (found.size() > most_named) {
        named.push_back("and " + std::to_string(found.size() - most_named) + " more");
    }
    return named.empty() ? "none" : joined(named, ", ");
}

void append_heading(std::string& out, const fleet_summary& summary) {
    const fleet_settings& settings = summary.settings;
    char line[256];
    // No line break yet: the count of files left out may follow, and the next part, a fleet shift
    // or the reference, begins with the break.
    std::snprintf(line, sizeof line, "Morvanic fleet report: %zu machine%s",
                  summary.machines.size(), summary.machines.size() == 1 ? "" : "s");
    out += line;
    if (settings.unusable_files > 0) {
        std::snprintf(line, sizeof line, ", %zu results file%s left out", settings.unusable_files,
                      settings.unusable_files == 1 ? "" : "s");
        out += line;
    }
    for (const fleet_shift& shift : summary.verdicts.shifts) {
        out += "\n";
        append_shown_text(out, fleet_shift_line(summary.verdicts, shift));
    }
    const bool mixed = summary.architectures.size() > 1;
    // summarize_fleet wipes the reference to NaN when a mixed fleet with several groups was
    // referred to its own medians. One figure would then say nothing, so the medians of each
    // architecture are shown instead.
    if (mixed && !std::isfinite(summary.reference_overall)) {
        out += "\nReference: the median of each group; no figure pools two architectures: ";
        append_shown_text(out, architecture_medians(summary));
        out += "\n";
    } else {
        out += "\nReference: ";
        append_shown_text(out, reference_name(summary));
        out += ": overall result " + value_text(summary.reference_overall) + ", optimized score " +
               value_text(summary.reference_optimized) + "\n";
    }
    if (const std::string coverage = reference_coverage(summary); !coverage.empty()) {
        append_shown_text(out, coverage);
        out += "\n";
    }
    // Medians are printed here only beside a baseline, so that the fleet's own level can be
    // compared with it. A mixed fleet gets one per architecture, as its fleet medians are NaN.
    if (settings.baseline != nullptr && mixed) {
        out += "Median per architecture: ";
        append_shown_text(out, architecture_medians(summary));
        out += "\n";
    } else if (settings.baseline != nullptr) {
        out += "Fleet median: overall result " + value_text(summary.median_overall) +
               ", optimized score " + value_text(summary.median_optimized) + "\n";
    }
    // Each rule on a line of its own, counting only the machines it judged.
    if (settings.fail_below > 0.0 || settings.reference != nullptr) {
        const std::size_t below = machines_with_verdict(summary, verdict_kind::below).size();
        // The common limit leads when both are set, and the tolerance is added as a note. With a
        // tolerance of 0.05 the limit is 1 - 0.05 = 0.95 times the reference.
        if (settings.fail_below > 0.0) {
            std::snprintf(line, sizeof line, "Validation: fail below %g x the reference %s",
                          settings.fail_below, measure_name(settings.measure));
        } else {
            std::snprintf(line, sizeof line,
                          "Validation: fail below (1 - its entry's tolerance) x the reference %s",
                          measure_name(settings.measure));
        }
        out += line;
        if (settings.reference != nullptr && settings.fail_below > 0.0) {
            out += " (with a reference entry: 1 - its tolerance)";
        }
        std::snprintf(line, sizeof line, ": %zu machine%s below\n", below, below == 1 ? "" : "s");
        out += line;
    }
    if (settings.fail_below_previous > 0.0) {
        // A machine that moved with a fleet shift carries that verdict instead of below_previous,
        // so the second count adds to the first without overlap.
        const std::size_t below =
            machines_with_verdict(summary, verdict_kind::below_previous).size();
        const std::size_t shifted =
            machines_with_verdict(summary, verdict_kind::fleet_shift).size();
        std::snprintf(line, sizeof line,
                      "Validation: fail below %g x the machine's own earlier %s: %zu machine%s "
                      "below, %zu more moved with a fleet shift\n",
                      settings.fail_below_previous, measure_name(settings.measure), below,
                      below == 1 ? "" : "s", shifted);
        out += line;
    }
    if (settings.fail_below_history > 0.0) {
        const std::size_t below =
            machines_with_verdict(summary, verdict_kind::below_history).size();
        std::snprintf(line, sizeof line,
                      "Validation: fail below %g x the machine's usual %s: %zu machine%s below\n",
                      settings.fail_below_history, measure_name(settings.measure), below,
                      below == 1 ? "" : "s");
        out += line;
    }
    if (settings.fail_below > 0.0 || settings.fail_below_previous > 0.0) {
        const std::size_t differing =
            machines_with_verdict(summary, verdict_kind::not_comparable).size();
        // Written only when there is something to report. The two endings move in opposite ways: 1
        // gives "1 machine fails", 3 gives "3 machines fail".
        if (differing > 0) {
            std::snprintf(line, sizeof line,
                          "Validation: %zu machine%s fail%s as not comparable (other settings)\n",
                          differing, differing == 1 ? "" : "s", differing == 1 ? "s" : "");
            out += line;
        }
    }
    out += "Outliers: " + outlier_rule(summary) + "\n";
    out += "Slow outliers: " + outlier_list(summary, true) + "\n";
    out += "Fast outliers: " + outlier_list(summary, false) + "\n";
    if (summary.settings.measure == fleet_measure::manual) {
        out += "Every file is a Manual run: machines are ranked by the Manual job's score.\n";
    }
    if (summary.verdicts.groups.size() > 1) {
        out += "One reference per ";
        out += summary.settings.grouping == fleet_grouping::partition ? "Slurm partition"
                                                                      : "processor model";
        out += ":\n";
        for (const fleet_group& group : summary.verdicts.groups) {
            out += "  ";
            out += cut_to_width(shown_text(group.name), 2 * MOST_TEXT_COLUMNS);
            // The nested choice yields plain character pointers, which cannot be added together;
            // starting from a std::string makes each + a concatenation.
            out += std::string(": ") +
                   (group.reference == reference_kind::baseline ? "the baseline"
                    : group.reference == reference_kind::entry  ? "its reference entry"
                                                                : "median") +
                   " of " + std::to_string(group.comparable) + " comparable: overall result " +
                   value_text(group.reference_overall) + ", optimized score " +
                   value_text(group.reference_optimized) + "\n";
        }
    }
}

// The marks of a machine in words.
std::string marks_of(const fleet_summary& summary, const machine_standing& machine) {
    std::string marks;
    // Puts a comma before every mark but the first. A slow machine below its reference gets
    // "below, slow outlier".
    auto mark = [&](const char* word) { marks += (marks.empty() ? "" : ", ") + std::string(word); };
    // A machine has one verdict, so at most one of the checks on it adds a mark; kinds that are
    // not listed add none.
    const machine_verdict& verdict = verdict_of(summary, machine);
    if (verdict.verdict == verdict_kind::below) {
        mark("below");
    }
    if (verdict.verdict == verdict_kind::below_previous) {
        mark("below previous");
    }
    if (verdict.verdict == verdict_kind::fleet_shift) {
        mark("fleet shift");
    }
    if (verdict.verdict == verdict_kind::too_small) {
        mark("too small to judge");
    }
    if (verdict.verdict == verdict_kind::not_comparable) {
        mark("not comparable");
    }
    if (verdict.verdict == verdict_kind::no_previous) {
        mark("no previous");
    }
    if (verdict.verdict == verdict_kind::below_history) {
        mark("below history");
    }
    if (verdict.verdict == verdict_kind::short_history) {
        mark("short history");
    }
    // Outlier and movement marks do not depend on the verdict kind, so they can follow a verdict's
    // mark or stand alone.
    if (machine.outlier) {
        mark(machine.slow ? "slow outlier" : "fast outlier");
    }
    if (!moved_during_a_job(*machine.entry).empty()) {
        mark("moved during a job"); // a score of uncertain worth, whatever its verdict
    }
    return marks;
}

std::string previous_text(const machine_verdict& verdict) {
    if (!verdict.previous) {
        return "";
    }
    // An earlier result under other settings is named as such, since a ratio between the two would
    // not measure the machine alone.
    return verdict.previous->differences.empty() ? ratio_text(verdict.previous->ratio)
                                                 : "not comparable";
}

void append_machines(std::string& out, const fleet_summary& summary) {
    const bool manual = summary.settings.measure == fleet_measure::manual;
    const bool previous = summary.settings.previous_given;
    // These flags, the heading and every row must keep the same columns. The plain table has 8
    // with the marks, the manual score adds 2 and the earlier results 3, so there are up to 13.
    std::vector<bool> numeric = {false, false, true, true, true, true, true};
    std::vector<std::string> heading = {"Machine", "Start time",      "Overall result",
                                        "min-max", "Optimized score", "min-max",
                                        "Ratio"};
    if (manual) {
        // Position 6 is that of the ratio, which moves to 8, so the manual score stands beside the
        // other two scores. The rows below insert at the same position.
        numeric.insert(numeric.begin() + 6, {true, true});
        heading.insert(heading.begin() + 6, {"Manual score", "min-max"});
    }
    if (previous) {
        numeric.insert(numeric.end(), {true, true, false});
        heading.insert(heading.end(), {"Previous", "Usual", "Trend"});
    }
    numeric.push_back(false);
    heading.push_back("Marks");
    text_table table(numeric);
    table.add(heading);
    for (const machine_standing& machine : summary.machines) {
        const fleet_entry& entry = *machine.entry;
        const double ratio = measured_ratio(machine, summary.settings.measure);
        std::vector<std::string> row = {shown_text(entry.label),
                                        shown_text(short_time(entry.start_time)),
                                        value_text(entry.overall.value),
                                        range_text(entry.overall),
                                        value_text(entry.optimized.value),
                                        range_text(entry.optimized),
                                        ratio_text(ratio)};
        if (manual) {
            row.insert(row.begin() + 6, {value_text(entry.manual.value), range_text(entry.manual)});
        }
        if (previous) {
            const machine_verdict& verdict = verdict_of(summary, machine);
            // Three cells are added even when there is nothing to show, as a missing one would
            // shift the marks under the wrong heading.
            row.push_back(previous_text(verdict));
            row.push_back(verdict.history ? ratio_text(verdict.history->usual_ratio) : "");
            row.push_back(verdict.history ? trend_in_words(*verdict.history) : "");
        }
        row.push_back(marks_of(summary, machine));
        table.add(row);
    }
    out += "\n";
    table.append_to(out);
    out += "Ratio: the " + std::string(measure_name(summary.settings.measure)) +
           " over the reference's.";
    if (previous) {
        out += " Previous: over the machine's own earlier result. Usual: over the median of its "
               "last " +
               std::to_string(HISTORY_MOST_RESULTS) + " comparable earlier results (" +
               std::to_string(HISTORY_LEAST_RESULTS) +
               " at least). Trend: from its oldest comparable earlier result to this one.";
    }
    out += "\n";
}

void append_kernels(std::string& out, const fleet_summary& summary) {
    // An empty job type means that kernel_job_of found no job among the counted machines, so there
    // are no rates to show.
    if (summary.kernel_job_type.empty()) {
        return;
    }
    // One table per architecture: a rate of one is no outlier among the other's.
    const bool mixed = summary.architectures.size() > 1;
    for (const architecture_figures& figures : summary.architectures) {
        out += "\nKernel rates (MFLOPS) of the ";
        append_shown_text(out, kernel_job_name(summary));
        if (mixed) {
            out += " job over the " + figures.architecture + " machines\n";
        } else {
            out += " job over the fleet\n";
        }
        // In a mixed fleet summary.kernels is left empty, so each architecture's own spreads are
        // read.
        const kernel_spread* spreads = mixed ? figures.kernels : summary.kernels;
        text_table table({false, true, true, true, true, true, true, false}, {true});
        table.add({"Kernel", "Machines", "Low", "Q1", "Median", "Q3", "High", "Outliers"});
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            const kernel_spread& spread = spreads[k];
            // Kernels are indexed from 0 but numbered from 1 for the reader: index 0 is shown as
            // kernel 1. A kernel without rates has count 0 and NaN figures.
            table.add({std::to_string(k + 1) + " " + kernel_names[k], std::to_string(spread.count),
                       value_text(spread.lower_whisker), value_text(spread.lower_quartile),
                       value_text(spread.median), value_text(spread.upper_quartile),
                       value_text(spread.upper_whisker), shown_text(outlier_names(spread))});
        }
        table.append_to(out);
        if (!mixed) {
            break;
        }
    }
    out += "Low and High: the lowest and highest rate that is not an outlier.\n";
}

void append_facts(std::string& out, const fleet_summary& summary) {
    // Facts with one value for the whole fleet are written once on a line; those that differ need
    // a column each in the table below.
    const fleet_facts facts = split_facts(summary);
    out += "\nFacts\n";
    if (!facts.shared.empty()) {
        std::vector<std::string> shared;
        for (const auto& [column, value] : facts.shared) {
            shared.push_back(std::string(column->heading) + " " +
                             cut_to_width(shown_text(value), MOST_LAST_CELL_COLUMNS));
        }
        out += "Every machine: " + joined(shared, "; ") + "\n";
    }
    std::vector<std::string> heading = {"Machine", "File"};
    for (const fact_column* column : facts.differing) {
        heading.push_back(column->heading);
    }
    // Built after the heading is complete, because its size sets the number of flags. Facts are
    // text, so each column is aligned left.
    text_table table(std::vector<bool>(heading.size(), false));
    table.add(heading);
    for (const machine_standing& machine : summary.machines) {
        const fleet_entry& entry = *machine.entry;
        std::vector<std::string> row = {shown_text(entry.label), shown_text(entry.file_name)};
        for (const fact_column* column : facts.differing) {
            row.push_back(shown_text(column->value(summary, entry)));
        }
        table.add(std::move(row));
    }
    table.append_to(out);
}

} // namespace

// The sections rely on this order for their spacing: the heading ends its last line, and the
// machines, kernels and facts each open with a blank line of their own.
std::string fleet_text_table(const fleet_summary& summary) {
    std::string out;
    append_heading(out, summary);
    append_attention(out, summary);
    append_machines(out, summary);
    append_kernels(out, summary);
    append_facts(out, summary);
    return out;
}
