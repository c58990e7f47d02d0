// --compare: two results files side by side; nothing runs.

#include "app/command.h"
#include "app/ignored_arguments.h"
#include "app/results_comparison.h"

#include <cstdio>

exit_status compare_command(const command_line& line) {
    warn_about_ignored_arguments(line, ignored_because::after_compare_files);
    return compare_results_files(line.outcome.baseline_file, line.outcome.new_file, stdout, stderr);
}
