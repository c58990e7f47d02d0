// -h, --help: the usage text.

#include "app/command.h"

#include <cstdio>

exit_status help_command(const command_line&) {
    std::printf("%s", usage_text().c_str());
    return EXIT_STATUS_OK;
}
