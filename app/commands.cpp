/*
 * Maps the parsed action to its command: the first table row with that action supplies the entry
 * function, whose status is returned unchanged.
 */
#include "app/commands.h"

#include "app/print_text.h"

namespace {

const command_row table[] = {
    {parse_action::run, run_command},
    {parse_action::compare, compare_command},
    {parse_action::fleet_report, fleet_report_command},
    {parse_action::show_version, version_command},
    {parse_action::show_usage, help_command},
};

} // namespace

const std::span<const command_row> command_rows(table);

exit_status run_command_line(int argc, const char* const* argv) {
    const parse_outcome outcome = parse_options(argc, argv);
    for (const command_row& row : command_rows) {
        if (row.action == outcome.action) {
            return row.entry(command_line{outcome, argc, argv});
        }
    }
    // An action without a row in the table also ends here, so a new action needs its row.
    print_text(stderr, "morvanic-benchmark: %s\n", outcome.error.c_str());
    return EXIT_STATUS_BAD_INPUT;
}
