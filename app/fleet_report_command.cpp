#include "app/fleet_report_command.h"

#include "app/ignored_arguments.h"
#include "app/print_text.h"
#include "app/report_files.h"
#include "app/standard_output.h"
#include "app/written_files.h"
#include "fleet/fleet_metrics.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_reading.h"
#include "fleet/fleet_reference.h"
#include "fleet/fleet_shift.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_verdict_file.h"
#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "platform/guarded_files.h"
#include "records/display_width.h"
#include "report/markup_text.h"
#include "report/output_file.h"

#include <cerrno>
#include <cstring>

namespace {

// The files that can be used, after a warning line for each one that cannot. Each file is
// read once however it is named (reader).
std::vector<fleet_entry> usable_entries(const std::vector<named_file>& files, std::FILE* err,
                                        std::vector<unusable_file>& unusable,
                                        fleet_reader& reader) {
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
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        print_text(err, "morvanic-benchmark: warning: left out \"%s\": %s\n",
                   shown_text(unusable[i].file_name).c_str(),
                   shown_text(unusable[i].reason).c_str());
    }
    return entries;
}

// Whether writing the report would replace a file it reads: a report's name is the name of an
// input, or the directory entry an input's links end at (a link at the report's name is
// replaced, not followed, so it harms nothing). A directory stands for its *.json entries,
// which the .html and .txt reports never are. False after one error line on err.
bool reports_spare_inputs(const std::vector<std::string>& reports,
                          const std::vector<named_file>& files, const std::string& baseline_file,
                          std::FILE* err) {
    std::vector<std::pair<const char*, named_file>> inputs;
    for (const named_file& file : files) {
        inputs.push_back({"input", file});
    }
    if (!baseline_file.empty()) {
        inputs.push_back({"baseline", {baseline_file, baseline_file}});
    }
    for (const std::string& report : reports) {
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

// A machine's label on the console: cut to the width of a text table's cell, so that one
// long host name cannot flood the terminal (the verdict file keeps it whole).
std::string console_label(const std::string& label) {
    return cut_to_width(shown_text(label), MOST_TEXT_COLUMNS);
}

std::string joined(const std::vector<std::string>& reasons) {
    std::string text;
    for (const std::string& reason : reasons) {
        text += (text.empty() ? "" : "; ") + reason;
    }
    return text;
}

// The files that do not count and the machines that cannot be ranked, one line each.
void name_doubtful_machines(const fleet_summary& summary, std::FILE* err) {
    for (const fleet_shift& shift : summary.verdicts.shifts) {
        print_text(err, "morvanic-benchmark: %s\n",
                   shown_text(fleet_shift_line(summary.verdicts, shift)).c_str());
    }
    for (const machine_verdict& machine : summary.verdicts.machines) {
        if (machine.verdict == verdict_kind::superseded) {
            print_text(err, "morvanic-benchmark: warning: superseded \"%s\": %s\n",
                       shown_text(machine.file_name).c_str(),
                       shown_text(joined(machine.reasons)).c_str());
        }
    }
    for (const machine_standing& standing : summary.machines) {
        const machine_verdict& machine = verdict_of(summary, standing);
        if (machine.verdict == verdict_kind::not_comparable) {
            print_text(err, "morvanic-benchmark: warning: not comparable: %s \"%s\": %s\n",
                       console_label(machine.label).c_str(), shown_text(machine.file_name).c_str(),
                       shown_text(joined(machine.reasons)).c_str());
        }
    }
}

void name_failed_machines(const fleet_summary& summary, std::FILE* err) {
    const auto failing = machines_below(summary);
    const fleet_settings& settings = summary.settings;
    // Counts as texts: the format check of print_text follows the Windows C library's rules.
    print_text(
        err, "morvanic-benchmark: %s of %s machines fail:", std::to_string(failing.size()).c_str(),
        std::to_string(summary.machines.size()).c_str());
    if (settings.fail_below > 0.0) {
        print_text(err, " their %s is below %g x that of %s, or missing",
                   measure_name(settings.measure), settings.fail_below,
                   shown_text(reference_name(summary)).c_str());
    }
    if (settings.reference != nullptr) {
        print_text(err,
                   "%s their %s is below (1 - the tolerance) x that of their group's entry "
                   "of the reference file",
                   settings.fail_below > 0.0 ? "; with a reference entry," : "",
                   measure_name(settings.measure));
    }
    if (settings.fail_below_previous > 0.0) {
        print_text(err, "%s their %s is below %g x their own earlier result",
                   settings.fail_below > 0.0 ? ";" : "", measure_name(settings.measure),
                   settings.fail_below_previous);
    }
    if (settings.fail_below_history > 0.0) {
        print_text(err, "%s their %s is below %g x their usual score",
                   settings.fail_below > 0.0 || settings.reference != nullptr ||
                           settings.fail_below_previous > 0.0
                       ? ";"
                       : "",
                   measure_name(settings.measure), settings.fail_below_history);
    }
    print_text(err, "%s\n",
               settings.fail_below > 0.0 || settings.fail_below_previous > 0.0 ||
                       settings.reference != nullptr
                   ? "; or their settings are not comparable"
                   : "");
    for (const machine_standing* standing : failing) {
        const machine_verdict& machine = verdict_of(summary, *standing);
        if (machine.verdict == verdict_kind::below) {
            const double ratio = measured_ratio(*standing, settings.measure);
            print_text(err, "morvanic-benchmark: fails: %s \"%s\" ratio %s\n",
                       console_label(machine.label).c_str(), shown_text(machine.file_name).c_str(),
                       ratio_text(ratio).c_str());
        } else {
            print_text(err, "morvanic-benchmark: fails: %s \"%s\" %s: %s\n",
                       console_label(machine.label).c_str(), shown_text(machine.file_name).c_str(),
                       verdict_name(machine.verdict), shown_text(joined(machine.reasons)).c_str());
        }
    }
}

fleet_grouping grouping_named(const std::string& name) {
    if (name == "partition") {
        return fleet_grouping::partition;
    }
    return name == "none" ? fleet_grouping::none : fleet_grouping::model;
}

} // namespace

namespace {

// The files the report writes: its page, its text and, when asked for, the verdict file. Each
// is checked before anything is read (a thousand files are not read for a report that cannot
// be kept); nothing when one cannot be written, after an error line on err and with the
// status in *refused.
std::optional<std::vector<std::string>> report_outputs(const fleet_request& request, std::FILE* err,
                                                       exit_status* refused) {
    std::vector<std::string> outputs = {html_report_name(request.report_name.c_str()),
                                        text_report_name(request.report_name.c_str())};
    // Files beside the pair that the report also writes: none may be one of the pair, nor each
    // other.
    const std::pair<const char*, const std::string*> extras[] = {
        {"verdict file", &request.verdict_file},
        {"metrics file", &request.metrics_file},
        {"reference file", &request.write_reference_file}};
    // What the error lines call each: the verdict file's have always said "report".
    const auto written_as = [](const char* what) {
        return std::string_view(what) == "verdict file" ? "report" : what;
    };
    for (const auto& [what, file_name] : extras) {
        if (file_name->empty()) {
            continue;
        }
        // The lock is held while the files are written: one by its name would be replaced under
        // the lock, and the lock lost for every other writer.
        const std::string lock_file = report_lock_file_name(request.report_name.c_str());
        if (platform::same_directory_entry(lock_file, *file_name)) {
            print_text(err,
                       "morvanic-benchmark: the reports' lock file \"%s\" and the %s \"%s\" are "
                       "the same file; give them different names\n",
                       shown_text(lock_file).c_str(), what, shown_text(*file_name).c_str());
            *refused = EXIT_STATUS_BAD_INPUT;
            return std::nullopt;
        }
        for (const std::string& earlier : outputs) {
            if (platform::same_directory_entry(earlier, *file_name)) {
                print_text(err,
                           "morvanic-benchmark: the %s \"%s\" and the %s \"%s\" are the same "
                           "file; give them different names\n",
                           earlier == request.verdict_file ? "verdict file" : "report",
                           shown_text(earlier).c_str(), what, shown_text(*file_name).c_str());
                *refused = EXIT_STATUS_BAD_INPUT;
                return std::nullopt;
            }
        }
        outputs.push_back(*file_name);
    }
    // The pair is checked as a run's pair is, Windows device names and its lock file included;
    // the verdict and metrics files alike.
    *refused = EXIT_STATUS_FAILED;
    if (check_report_destinations(request.report_name.c_str(), err) != STATUS_OK) {
        return std::nullopt;
    }
    for (const auto& [what, file_name] : extras) {
        if (file_name->empty()) {
            continue;
        }
        if (const std::string unusable = platform::unusable_file_name(*file_name);
            !unusable.empty()) {
            print_text(err, "morvanic-benchmark: cannot write %s \"%s\": %s\n", written_as(what),
                       file_name->c_str(), unusable.c_str());
            return std::nullopt;
        }
        if (const int reason = check_output_file(*file_name)) {
            print_text(err, "morvanic-benchmark: cannot write %s \"%s\": %s\n", written_as(what),
                       file_name->c_str(), std::strerror(reason));
            return std::nullopt;
        }
    }
    return outputs;
}

fleet_settings settings_of_request(const fleet_request& request, const fleet_entry* baseline) {
    fleet_settings settings;
    settings.measure =
        request.fail_on_optimized ? fleet_measure::optimized : fleet_measure::overall;
    settings.fail_below = request.fail_below;
    settings.fail_below_previous = request.fail_below_previous;
    settings.fail_below_history = request.fail_below_history;
    settings.grouping = grouping_named(request.group_by);
    settings.previous_given = !request.previous_inputs.empty();
    settings.baseline = baseline;
    return settings;
}

// Writes the page, the text and the verdict file together, through the reports' lock as a
// run replaces its pair, then prints the text on out and names the doubtful and the failed
// machines on err.
exit_status write_fleet_report(const fleet_request& request,
                               const std::vector<std::string>& outputs,
                               const fleet_summary& summary, std::FILE* out, std::FILE* err) {
    const std::string page = fleet_html_page(summary);
    const std::string table = fleet_text_table(summary);
    const std::string verdicts =
        request.verdict_file.empty() ? "" : fleet_verdict_json(summary, request.baseline_file);
    std::vector<output_contents> written = {{outputs[0], output_mode::binary, page},
                                            {outputs[1], output_mode::text, table}};
    if (!request.verdict_file.empty()) {
        written.push_back({request.verdict_file, output_mode::binary, verdicts});
    }
    const std::string metrics = request.metrics_file.empty() ? "" : fleet_metrics_text(summary);
    const std::string reference =
        request.write_reference_file.empty()
            ? ""
            : fleet_reference_json(summary.verdicts, summary.settings.grouping,
                                   summary.settings.fail_below);
    if (!request.write_reference_file.empty()) {
        written.push_back({request.write_reference_file, output_mode::binary, reference});
    }
    if (!request.metrics_file.empty()) {
        written.push_back({request.metrics_file, output_mode::binary, metrics});
    }
    exit_status status = EXIT_STATUS_OK;
    const std::string lock_file = report_lock_file_name(request.report_name.c_str());
    const std::vector<output_failure> failures =
        write_output_files_together(written, lock_file, REPORT_LOCK_PATIENCE);
    if (failures.empty()) {
        for (const output_contents& file : written) {
            note_written_file(file.target);
        }
    }
    for (const output_failure& failure : failures) {
        if (failure.target == lock_file) {
            say_cannot_lock_reports(err, request.report_name.c_str(), failure.reason);
        } else {
            print_text(err, "morvanic-benchmark: cannot write report \"%s\": %s\n",
                       failure.target.c_str(), std::strerror(failure.reason));
        }
        status = EXIT_STATUS_FAILED;
    }
    errno = 0; // so that a failed write leaves its own reason
    print_text(out, "%s", table.c_str());
    if (out == stdout) {
        note_standard_output_state();
    }
    name_doubtful_machines(summary, err);
    if (summary.verdicts.failed) {
        name_failed_machines(summary, err);
        status = EXIT_STATUS_FAILED;
    }
    return status;
}

} // namespace

exit_status draw_fleet_report(const fleet_request& request, std::FILE* out, std::FILE* err) {
    exit_status refused = EXIT_STATUS_OK;
    const std::optional<std::vector<std::string>> outputs = report_outputs(request, err, &refused);
    if (!outputs) {
        return refused;
    }
    // Nor one that would replace what it reads.
    std::vector<unusable_file> unusable;
    const std::vector<named_file> files = results_files_named(request.inputs, &unusable);
    std::vector<unusable_file> unusable_previous;
    const std::vector<named_file> previous_files =
        results_files_named(request.previous_inputs, &unusable_previous);
    std::vector<named_file> read_files = files;
    read_files.insert(read_files.end(), previous_files.begin(), previous_files.end());
    if (!reports_spare_inputs(*outputs, read_files, request.baseline_file, err)) {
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
    std::optional<fleet_reference> reference;
    if (!request.reference_file.empty()) {
        // One reference at a time: which one judged a group would otherwise be a rule to learn.
        if (!request.baseline_file.empty()) {
            print_text(err, "morvanic-benchmark: give --baseline or --reference, not both\n");
            return EXIT_STATUS_BAD_INPUT;
        }
        std::string reason;
        reference = read_fleet_reference(request.reference_file, &reason);
        if (!reference) {
            print_text(err, "morvanic-benchmark: cannot use reference file \"%s\": %s\n",
                       shown_text(request.reference_file).c_str(), shown_text(reason).c_str());
            return EXIT_STATUS_BAD_INPUT;
        }
        if (reference->group_by != request.group_by) {
            print_text(err,
                       "morvanic-benchmark: the reference file \"%s\" has groups by %s, not by "
                       "%s (--group-by)\n",
                       shown_text(request.reference_file).c_str(),
                       shown_text(reference->group_by).c_str(), request.group_by.c_str());
            return EXIT_STATUS_BAD_INPUT;
        }
    }
    fleet_settings settings = settings_of_request(request, baseline ? &*baseline : nullptr);
    settings.reference = reference ? &*reference : nullptr;
    fleet_reader reader;
    const std::vector<fleet_entry> entries = usable_entries(files, err, unusable, reader);
    settings.unusable_files = unusable.size();
    if (entries.empty()) {
        print_text(err, "morvanic-benchmark: no usable results file to report\n");
        return EXIT_STATUS_BAD_INPUT;
    }
    // Earlier results that cannot be used are named too, but are no machines of this fleet.
    fleet_reader previous_reader; // an earlier result may be given among the inputs too
    const std::vector<fleet_entry> previous =
        usable_entries(previous_files, err, unusable_previous, previous_reader);

    const fleet_summary summary = summarize_fleet(entries, settings, unusable, previous);
    for (const unusable_file& file : summary.verdicts.previous_left_out) {
        print_text(err, "morvanic-benchmark: warning: left out \"%s\": %s\n",
                   shown_text(file.file_name).c_str(), shown_text(file.reason).c_str());
    }
    return write_fleet_report(request, *outputs, summary, out, err);
}

exit_status fleet_report_command(const command_line& line) {
    const parse_outcome& outcome = line.outcome;
    warn_about_ignored_arguments(line, ignored_because::not_an_option);
    fleet_request request;
    request.inputs.assign(outcome.report_inputs.begin(), outcome.report_inputs.end());
    request.report_name =
        outcome.report_name_given ? outcome.params.report_name : DEFAULT_FLEET_REPORT_NAME;
    request.baseline_file = outcome.fleet_baseline != nullptr ? outcome.fleet_baseline : "";
    request.fail_below = outcome.fail_below;
    request.fail_on_optimized = outcome.fail_on_optimized;
    request.group_by = outcome.group_by;
    request.previous_inputs.assign(outcome.previous_inputs.begin(), outcome.previous_inputs.end());
    request.fail_below_previous = outcome.fail_below_previous;
    request.fail_below_history = outcome.fail_below_history;
    request.verdict_file = outcome.verdict_file != nullptr ? outcome.verdict_file : "";
    request.metrics_file =
        outcome.params.metrics_file != nullptr ? outcome.params.metrics_file : "";
    request.reference_file = outcome.reference_file != nullptr ? outcome.reference_file : "";
    request.write_reference_file =
        outcome.write_reference_file != nullptr ? outcome.write_reference_file : "";
    return draw_fleet_report(request, stdout, stderr);
}
