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
            append_shown_text(out, group.name);
            out += std::string(": ") +
                   (group.reference == reference_kind::baseline ? "the baseline" : "median") +
                   " of " + std::to_string(group.comparable) + " comparable: overall result " +
                   value_text(group.reference_overall) + ", optimized score " +
                   value_text(group.reference_optimized) + "\n";
        }
    }
}

// The marks of a machine in words.
std::string marks_of(const fleet_summary& summary, const machine_standing& machine) {
    std::string marks;
    auto mark = [&](const char* word) { marks += (marks.empty() ? "" : ", ") + std::string(word); };
    const machine_verdict& verdict = verdict_of(summary, machine);
    if (verdict.verdict == verdict_kind::below) {
        mark("below");
    }
    if (verdict.verdict == verdict_kind::below_previous) {
        mark("below previous");
    }
    if (verdict.verdict == verdict_kind::not_comparable) {
        mark("not comparable");
    }
    if (verdict.verdict == verdict_kind::no_previous) {
        mark("no previous");
    }
    if (machine.outlier) {
        mark("outlier");
    }
    return marks;
}

std::string previous_text(const machine_verdict& verdict) {
    if (!verdict.previous) {
        return "";
    }
    return verdict.previous->differences.empty() ? ratio_text(verdict.previous->ratio)
                                                 : "not comparable";
}

// Why each machine got its verdict, for every machine with a reason and every file that
// does not count.
void append_verdicts(std::string& out, const fleet_summary& summary) {
    text_table table({false, false, false});
    table.add({"Machine", "Verdict", "Reasons"});
    std::size_t rows = 0;
    auto add = [&](const machine_verdict& verdict) {
        std::string reasons;
        for (const std::string& reason : verdict.reasons) {
            reasons += (reasons.empty() ? "" : "; ") + reason;
        }
        if (verdict.verdict == verdict_kind::pass && reasons.empty()) {
            return;
        }
        table.add({shown_text(verdict.label),
                   verdict_name(verdict.verdict) + std::string(verdict.fails ? " (fails)" : ""),
                   shown_text(reasons)});
        ++rows;
    };
    for (const machine_standing& machine : summary.machines) {
        add(verdict_of(summary, machine));
    }
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        if (verdict.entry == nullptr || verdict.verdict == verdict_kind::superseded) {
            add(verdict);
        }
    }
    if (rows > 0) {
        out += "\nVerdicts\n";
        table.append_to(out);
    }
}

void append_machines(std::string& out, const fleet_summary& summary) {
    const bool manual = summary.settings.measure == fleet_measure::manual;
    const bool previous = summary.settings.previous_given;
    std::vector<bool> numeric = {false, false, true, true, true, true, true};
    std::vector<std::string> heading = {"Machine", "Start time",      "Overall result",
                                        "min-max", "Optimized score", "min-max",
                                        "Ratio"};
    if (manual) {
        numeric.insert(numeric.begin() + 6, {true, true});
        heading.insert(heading.begin() + 6, {"Manual score", "min-max"});
    }
    if (previous) {
        numeric.push_back(true);
        heading.push_back("Previous");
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
            row.push_back(previous_text(verdict_of(summary, machine)));
        }
        row.push_back(marks_of(summary, machine));
        table.add(row);
    }
    out += "\n";
    table.append_to(out);
    out += "Ratio: the " + std::string(measure_name(summary.settings.measure)) +
           " over the reference's.";
    if (previous) {
        out += " Previous: over the machine's own earlier result.";
    }
    out += "\n";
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
    append_verdicts(out, summary);
    append_kernels(out, summary);
    append_facts(out, summary);
    return out;
}
