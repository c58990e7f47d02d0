#include "app/fleet_report_command.h"

#include "app/front_end.h"
#include "app/print_text.h"
#include "app/report_files.h"
#include "app/standard_output.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_reading.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "platform/guarded_files.h"
#include "report/markup_text.h"

#include <cerrno>

namespace {

// The files that can be used, after a warning line for each one that cannot.
std::vector<fleet_entry> usable_entries(const std::vector<named_file>& files,
                                        std::vector<unusable_file> unusable, std::FILE* err,
                                        std::size_t* unusable_count) {
    fleet_reader reader;
    std::vector<fleet_entry> entries;
    entries.reserve(files.size());
    for (const named_file& file : files) {
        std::string reason;
        if (std::optional<fleet_entry> entry = reader.read(file, &reason)) {
            entries.push_back(std::move(*entry));
        } else {
            unusable.push_back({file.name, reason});
        }
    }
    for (const unusable_file& file : unusable) {
        print_text(err, "morvanic-benchmark: warning: left out \"%s\": %s\n",
                   shown_text(file.file_name).c_str(), shown_text(file.reason).c_str());
    }
    *unusable_count = unusable.size();
    return entries;
}

// Whether writing the report would replace a file it reads: a report's name is the name of an
// input, or the directory entry an input's links end at (a link at the report's name is
// replaced, not followed, so it harms nothing). A directory stands for its *.json entries,
// which the .html and .txt reports never are. False after one error line on err.
bool reports_spare_inputs(const std::string& report_name, const std::vector<named_file>& files,
                          const std::string& baseline_file, std::FILE* err) {
    std::vector<std::pair<const char*, named_file>> inputs;
    for (const named_file& file : files) {
        inputs.push_back({"input", file});
    }
    if (!baseline_file.empty()) {
        inputs.push_back({"baseline", {baseline_file, baseline_file}});
    }
    for (const std::string& report :
         {html_report_name(report_name.c_str()), text_report_name(report_name.c_str())}) {
        platform::file_identity report_entry;
        const bool report_exists = platform::identity_of(report, false, &report_entry);
        for (const auto& [what, input] : inputs) {
            platform::file_identity read_file;
            if (platform::same_directory_entry(report, input.name) ||
                (report_exists && platform::identity_of(input.path, true, &read_file) &&
                 read_file == report_entry)) {
                print_text(err,
                           "morvanic-benchmark: the report \"%s\" and the %s \"%s\" are the same "
                           "file; give them different names\n",
                           shown_text(report).c_str(), what, shown_text(input.name).c_str());
                return false;
            }
        }
    }
    return true;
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
                   shown_text(machine->entry->label).c_str(),
                   shown_text(machine->entry->file_name).c_str(), ratio_text(ratio).c_str());
    }
}

} // namespace

int draw_fleet_report(const fleet_request& request, std::FILE* out, std::FILE* err) {
    // A thousand files are not read for a report that cannot be kept, nor for one that would
    // replace what it reads.
    if (check_report_destinations(request.report_name.c_str(), err) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    std::vector<unusable_file> unusable;
    const std::vector<named_file> files = results_files_named(request.inputs, &unusable);
    if (!reports_spare_inputs(request.report_name, files, request.baseline_file, err)) {
        return EXIT_STATUS_BAD_INPUT;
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
        usable_entries(files, std::move(unusable), err, &settings.unusable_files);
    if (entries.empty()) {
        print_text(err, "morvanic-benchmark: no usable results file to report\n");
        return EXIT_STATUS_BAD_INPUT;
    }

    const fleet_summary summary = summarize_fleet(entries, settings);
    const std::string page = fleet_html_page(summary);
    const std::string table = fleet_text_table(summary);
    const auto body_of = [](const std::string& text) {
        return [&text](std::FILE* file) { std::fwrite(text.data(), 1, text.size(), file); };
    };
    int status =
        write_report_pair(request.report_name.c_str(), {output_mode::binary, body_of(page)},
                          {output_mode::text, body_of(table)}, err) == STATUS_OK
            ? EXIT_STATUS_OK
            : EXIT_STATUS_FAILED;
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
