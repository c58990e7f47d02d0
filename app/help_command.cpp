// -h, --help: the usage text on standard output, as it always was, then the other options on
// standard error.

#include "app/command.h"
#include "app/print_text.h"

#include <cstdio>

exit_status help_command(const command_line&) {
    std::printf("%s", usage_text().c_str());
    // The usage text first, where both streams show on one terminal.
    std::fflush(stdout);
    print_text(stderr, "%s", other_options_text().c_str());
    return EXIT_STATUS_OK;
}
