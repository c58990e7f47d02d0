#include "fleet/fleet_table.h"

#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "report/markup_text.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Characters a terminal shows for a UTF-8 text: every byte that does not continue a sequence.
std::size_t display_width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Rows of cells in aligned columns, two spaces apart; the columns marked numeric are aligned
// to the right. The first row is the heading. Cells must already be safe to show.
class text_table {
  public:
    explicit text_table(std::vector<bool> numeric) : numeric_(std::move(numeric)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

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
    std::vector<std::vector<std::string>> rows_;
};

std::string range_text(const fleet_score& score) {
    if (!score.has_range) {
        return "";
    }
    return value_text(score.minimum) + "-" + value_text(score.maximum);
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
            marks += marks.empty() ? "outlier" : ", outlier";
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
    text_table table({false, true, true, true, true, true, true, false});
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
    out += "\nFacts\n";
    text_table table({false, false, false, false, false, false, false, false});
    table.add({"Machine", "File", "Processor", "Operating system", "ISA level", "Version",
               "Verification", "Warnings"});
    for (const machine_standing& machine : summary.machines) {
        const fleet_entry& entry = *machine.entry;
        table.add({shown_text(entry.label), shown_text(entry.file_name),
                   shown_text(entry.processor), shown_text(entry.operating_system),
                   shown_text(entry.isa_level), shown_text(entry.program_version),
                   shown_text(entry.verification), warning_kinds(entry)});
    }
    table.append_to(out);
}

} // namespace

std::string fleet_text_table(const fleet_summary& summary) {
    std::string out;
    append_heading(out, summary);
    append_machines(out, summary);
    append_kernels(out, summary);
    append_facts(out, summary);
    return out;
}
