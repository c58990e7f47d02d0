#pragma once
// What every command's entry function gets: the parsed command line and the arguments
// themselves (for the warning about those that parsing ignored). Each command lives in a
// file of its own (app/<action>_command.cpp, the action as app/options.h names it) and is one row
// of app/commands.cpp.

#include "app/options.h"
#include "records/exit_status.h"

struct command_line {
    const parse_outcome& outcome;
    int argc;
    const char* const* argv;
};

using command_entry = exit_status (*)(const command_line& line);

exit_status run_command(const command_line& line);          // a run of the benchmark
exit_status compare_command(const command_line& line);      // --compare
exit_status fleet_report_command(const command_line& line); // --report
exit_status version_command(const command_line& line);      // --version
exit_status help_command(const command_line& line);         // -h, --help
