#include "app/results_comparison.h"

#include "app/print_text.h"
#include "benchmark/settings_comparison.h"
#include "records/visible_text.h"
#include "report/comparison_tables.h"
#include "report/results_file.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct compared_files {
    const char* baseline_name;
    const char* new_name;
    const run_record& baseline;
    const run_record& current;
};

// Every text from a file or a file name goes through visible_text before it is printed, so
// that a file cannot pass control sequences to the terminal or cut a line short. (Modes,
// verdicts and job names are read as known names and printed as this program's own.)
std::string quoted(const std::string& text) {
    std::string shown = "\"";
    shown += visible_text(text);
    shown += '"';
    return shown;
}

// The differences that make the ratios doubtful, one line each.
std::vector<std::string> doubts(const compared_files& files) {
    const run_record& a = files.baseline;
    const run_record& b = files.current;
    std::vector<std::string> lines;
    auto differ = [&](const char* what, const std::string& x, const std::string& y) {
        if (x != y) {
            lines.push_back(std::string("the ") + what + " differ: " + x + " (baseline), " + y +
                            " (new)");
        }
    };
    differ("processors", quoted(a.machine.cpu), quoted(b.machine.cpu));
    // The settings, compared as the fleet report compares them; the repetitions are not among
    // them: the comparison weighs each side's own spread (marked "~"), whatever their count.
    for (const settings_difference& difference :
         settings_differences(settings_of(a), settings_of(b))) {
        differ(difference.facts, visible_text(difference.value), visible_text(difference.other));
    }
    for (const auto& [name, results] :
         {std::pair{files.baseline_name, &a}, std::pair{files.new_name, &b}}) {
        const verification_verdict verdict = results->verification.verdict;
        if (verdict != VERIFICATION_PASSED) {
            lines.push_back(
                std::string("the cross-check of the kernel instances did not pass in ") +
                quoted(name) + " (" + verification_verdict_names[verdict] + ")");
        }
    }
    for (const auto& [side, mine, other] :
         {std::tuple{"baseline", &a, &b}, std::tuple{"new file", &b, &a}}) {
        for (const job_record& job : mine->median().jobs) {
            if (matching_job(*other, job) == nullptr) {
                lines.push_back(std::string("only the ") + side + " has the job " + job_label(job));
            }
        }
    }
    return lines;
}

void print_comparison(std::FILE* out, const compared_files& files) {
    print_text(out, "Baseline: %s\n", visible_text(files.baseline_name).c_str());
    print_text(out, "New:      %s\n", visible_text(files.new_name).c_str());
    for (const std::string& line : doubts(files)) {
        print_text(out, "Warning: %s\n", line.c_str());
    }
    print_text(out, "\n");
    print_text(out, "%s", comparison_tables(files.baseline, files.current).c_str());
}

} // namespace

exit_status compare_results_files(const char* baseline_file, const char* new_file, std::FILE* out,
                                  std::FILE* err) {
    std::optional<run_record> read[2];
    const char* names[2] = {baseline_file, new_file};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        read[i] = read_results_file(names[i], &error);
        if (!read[i]) {
            print_text(err, "morvanic-benchmark: cannot compare %s: %s\n", quoted(names[i]).c_str(),
                       error.c_str());
            return EXIT_STATUS_BAD_INPUT;
        }
    }
    print_comparison(out, compared_files{baseline_file, new_file, *read[0], *read[1]});
    return EXIT_STATUS_OK;
}
