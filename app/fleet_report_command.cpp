#include "app/fleet_report_command.h"

#include "app/front_end.h"
#include "app/print_text.h"
#include "app/standard_output.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_reading.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "report/markup_text.h"
#include "report/output_file.h"

#include <cerrno>
#include <cstring>

namespace {

// The files that can be used, after a warning line for each one that cannot.
std::vector<fleet_entry> usable_entries(const std::vector<std::string>& inputs, std::FILE* err,
                                        std::vector<unusable_file>* left_out) {
    std::vector<unusable_file>& unusable = *left_out;
    const std::vector<std::string> files = results_files_named(inputs, &unusable);
    std::vector<fleet_entry> entries;
    entries.reserve(files.size());
    for (const std::string& file : files) {
        std::string reason;
        if (std::optional<fleet_entry> entry = read_fleet_entry(file, &reason)) {
            entries.push_back(std::move(*entry));
        } else {
            unusable.push_back({file, reason});
        }
    }
    for (const unusable_file& file : unusable) {
        print_text(err, "morvanic-benchmark: warning: left out \"%s\": %s\n",
                   shown_text(file.file_name).c_str(), shown_text(file.reason).c_str());
    }
    return entries;
}

void name_failed_machines(const fleet_summary& summary, std::FILE* err) {
    const auto below = machines_below(summary);
    // Counts as texts: the format check of print_text follows the Windows C library's rules.
    print_text(err,
               "morvanic-benchmark: %s of %s machines fail: their %s is below %g x that of %s, "
               "or missing\n",
               std::to_string(below.size()).c_str(),
               std::to_string(summary.machines.size()).c_str(),
               measure_name(summary.settings.measure), summary.settings.fail_below,
               shown_text(reference_name(summary)).c_str());
    for (const machine_standing* machine : below) {
        const double ratio = measured_ratio(*machine, summary.settings.measure);
        print_text(err, "morvanic-benchmark: fails: %s \"%s\" ratio %s\n",
                   cut_to_width(shown_text(machine->entry->label), MOST_TEXT_COLUMNS).c_str(),
                   shown_text(machine->entry->file_name).c_str(), ratio_text(ratio).c_str());
    }
}

} // namespace

int draw_fleet_report(const fleet_request& request, std::FILE* out, std::FILE* err) {
    // A thousand files are not read for a report that cannot be kept.
    for (const char* extension : {".html", ".txt"}) {
        const std::string file_name = request.report_name + extension;
        if (const int reason = check_output_file(file_name)) {
            print_text(err, "morvanic-benchmark: cannot write report \"%s\": %s\n",
                       file_name.c_str(), std::strerror(reason));
            return EXIT_STATUS_FAILED;
        }
    }
    std::optional<fleet_entry> baseline;
    if (!request.baseline_file.empty()) {
        std::string reason;
        baseline = read_fleet_entry(request.baseline_file, &reason);
        if (!baseline) {
            print_text(err, "morvanic-benchmark: cannot use baseline \"%s\": %s\n",
                       shown_text(request.baseline_file).c_str(), shown_text(reason).c_str());
            return EXIT_STATUS_BAD_INPUT;
        }
    }
    fleet_settings settings;
    settings.measure =
        request.fail_on_optimized ? fleet_measure::optimized : fleet_measure::overall;
    settings.fail_below = request.fail_below;
    settings.baseline = baseline ? &*baseline : nullptr;
    const std::vector<fleet_entry> entries =
        usable_entries(request.inputs, err, &settings.left_out);
    settings.unusable_files = settings.left_out.size();
    if (entries.empty()) {
        print_text(err, "morvanic-benchmark: no usable results file to report\n");
        return EXIT_STATUS_BAD_INPUT;
    }

    const fleet_summary summary = summarize_fleet(entries, settings);
    const std::string page = fleet_html_page(summary);
    const std::string table = fleet_text_table(summary);
    int status = EXIT_STATUS_OK;
    for (const output_failure& failure :
         write_output_files_together({{request.report_name + ".html", output_mode::binary, page},
                                      {request.report_name + ".txt", output_mode::text, table}})) {
        print_text(err, "morvanic-benchmark: cannot write report \"%s\": %s\n",
                   failure.target.c_str(), std::strerror(failure.reason));
        status = EXIT_STATUS_FAILED;
    }
    errno = 0; // so that a failed write leaves its own reason
    print_text(out, "%s", table.c_str());
    if (out == stdout) {
        note_standard_output_state();
    }
    if (!machines_below(summary).empty()) {
        name_failed_machines(summary, err);
        status = EXIT_STATUS_FAILED;
    }
    return status;
}
