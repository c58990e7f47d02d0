#include "fleet/fleet_table.h"

#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "report/markup_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A free-text cell at the end of a row (reasons, named outliers) may be this wide.
constexpr std::size_t MOST_LAST_CELL_COLUMNS = 120;

// Rows of cells in aligned columns by display width, two spaces apart; the columns marked
// numeric are aligned to the right. The first row is the heading. Cells must already be safe
// to show; each is cut to MOST_TEXT_COLUMNS (the last to MOST_LAST_CELL_COLUMNS), so that one
// long text cannot widen every row.
class text_table {
  public:
    // own_text: columns of this program's own words (kernel names), never cut.
    explicit text_table(std::vector<bool> numeric, std::vector<bool> own_text = {})
        : numeric_(std::move(numeric)), own_text_(std::move(own_text)) {
        own_text_.resize(numeric_.size(), false);
    }
    void add(std::vector<std::string> row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!own_text_[i]) {
                row[i] = cut_to_width(row[i], i + 1 == numeric_.size() ? MOST_LAST_CELL_COLUMNS
                                                                       : MOST_TEXT_COLUMNS);
            }
        }
        rows_.push_back(std::move(row));
    }

    void append_to(std::string& out) const {
        std::vector<std::size_t> widths(numeric_.size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                widths[i] = std::max(widths[i], display_width(row[i]));
            }
        }
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::string padding(widths[i] - display_width(row[i]), ' ');
                if (i > 0) {
                    line += "  ";
                }
                line += numeric_[i] ? padding + row[i] : row[i] + padding;
            }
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

// What needs attention first: the machines that fail validation or are slow outliers and
// the files left out, each with its reasons; or one line saying that none does.
void append_attention(std::string& out, const fleet_summary& summary) {
    const fleet_settings& settings = summary.settings;
    std::vector<const machine_standing*> flagged;
    for (const machine_standing& machine : summary.machines) {
        if (!attention_word(machine).empty()) {
            flagged.push_back(&machine);
        }
    }
    std::stable_partition(flagged.begin(), flagged.end(),
                          [](const machine_standing* machine) { return machine->below; });
    if (flagged.empty() && settings.unusable_files == 0) {
        out += settings.fail_below > 0.0
                   ? "All " + std::to_string(summary.machines.size()) +
                         " machines pass: none is below " + ratio_text(settings.fail_below) +
                         " x the reference, none is a slow outlier, no file was left out.\n"
                   : std::string("No machine needs attention: none is a slow outlier and no file "
                                 "was left out (no --fail-below was given, so none was "
                                 "validated).\n");
        return;
    }
    out += "\nNeeds attention\n";
    text_table table({false, false, true, true, false});
    table.add({"Machine", "Verdict", "Ratio",
               settings.measure == fleet_measure::overall ? "Overall result" : "Optimized score",
               "Why"});
    for (const machine_standing* machine : flagged) {
        const fleet_entry& entry = *machine->entry;
        table.add({shown_text(entry.label), attention_word(*machine),
                   ratio_text(measured_ratio(*machine, settings.measure)),
                   value_text(measured_score(entry, settings.measure).value),
                   shown_text(joined(machine_reasons(summary, *machine), "; "))});
    }
    for (const unusable_file& file : settings.left_out) {
        table.add({shown_text(file.file_name), "left out", "-", "-", shown_text(file.reason)});
    }
    table.append_to(out);
}

std::string outlier_list(const fleet_summary& summary, bool slow) {
    constexpr std::size_t most_named = 20;
    const auto found = outliers(summary, slow);
    std::vector<std::string> named;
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
    std::snprintf(line, sizeof line, "Morvanic fleet report: %zu machine%s",
                  summary.machines.size(), summary.machines.size() == 1 ? "" : "s");
    out += line;
    if (settings.unusable_files > 0) {
        std::snprintf(line, sizeof line, ", %zu results file%s left out", settings.unusable_files,
                      settings.unusable_files == 1 ? "" : "s");
        out += line;
    }
    out += "\nReference: ";
    append_shown_text(out, reference_name(summary));
    out += ": overall result " + value_text(summary.reference_overall) + ", optimized score " +
           value_text(summary.reference_optimized) + "\n";
    if (settings.baseline != nullptr) {
        out += "Fleet median: overall result " + value_text(summary.median_overall) +
               ", optimized score " + value_text(summary.median_optimized) + "\n";
    }
    if (settings.fail_below > 0.0) {
        const std::size_t below = machines_below(summary).size();
        std::snprintf(line, sizeof line,
                      "Validation: fail below %g x the reference %s: %zu machine%s below\n",
                      settings.fail_below, measure_name(settings.measure), below,
                      below == 1 ? "" : "s");
        out += line;
    }
    out += "Outliers: " + outlier_rule(summary) + "\n";
    out += "Slow outliers: " + outlier_list(summary, true) + "\n";
    out += "Fast outliers: " + outlier_list(summary, false) + "\n";
}

void append_machines(std::string& out, const fleet_summary& summary) {
    text_table table({false, false, true, true, true, true, true, false});
    table.add({"Machine", "Start time", "Overall result", "min-max", "Optimized score", "min-max",
               "Ratio", "Marks"});
    for (const machine_standing& machine : summary.machines) {
        const fleet_entry& entry = *machine.entry;
        std::string marks;
        if (machine.below) {
            marks = "below";
        }
        if (machine.outlier) {
            marks += std::string(marks.empty() ? "" : ", ") +
                     (machine.slow ? "slow outlier" : "fast outlier");
        }
        const double ratio = measured_ratio(machine, summary.settings.measure);
        table.add({shown_text(entry.label), shown_text(short_time(entry.start_time)),
                   value_text(entry.overall.value), range_text(entry.overall),
                   value_text(entry.optimized.value), range_text(entry.optimized),
                   ratio_text(ratio), marks});
    }
    out += "\n";
    table.append_to(out);
    out += "Ratio: the " + std::string(measure_name(summary.settings.measure)) +
           " over the reference's.\n";
}

void append_kernels(std::string& out, const fleet_summary& summary) {
    if (summary.kernel_job_type.empty()) {
        return;
    }
    out += "\nKernel rates (MFLOPS) of the ";
    append_shown_text(out, kernel_job_name(summary));
    out += " job over the fleet\n";
    text_table table({false, true, true, true, true, true, true, false}, {true});
    table.add({"Kernel", "Machines", "Low", "Q1", "Median", "Q3", "High", "Outliers"});
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const kernel_spread& spread = summary.kernels[k];
        table.add({std::to_string(k + 1) + " " + kernel_names[k], std::to_string(spread.count),
                   value_text(spread.lower_whisker), value_text(spread.lower_quartile),
                   value_text(spread.median), value_text(spread.upper_quartile),
                   value_text(spread.upper_whisker), shown_text(outlier_names(spread))});
    }
    table.append_to(out);
    out += "Low and High: the lowest and highest rate that is not an outlier.\n";
}

void append_facts(std::string& out, const fleet_summary& summary) {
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

std::string fleet_text_table(const fleet_summary& summary) {
    std::string out;
    append_heading(out, summary);
    append_attention(out, summary);
    append_machines(out, summary);
    append_kernels(out, summary);
    append_facts(out, summary);
    return out;
}
