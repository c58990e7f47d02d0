/*
 * Runs the command line inside one guard, which turns exhausted memory into an error line and a
 * failed status and then looks for a failed write to standard output. run_program first prepares
 * the process and converts its arguments to UTF-8, passes pointers into those strings on, and once
 * the guard has returned may hold a closing console window open. run_front_end makes the same
 * guarded call with its arguments as they are.
 */
#include "app/front_end.h"

#include "app/commands.h"
#include "app/standard_output.h"
#include "app/written_files.h"
#include "platform/console_text.h"
#include "platform/console_window.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Runs the command line with memory exhaustion turned into an error line, then reports a
// failure of standard output.
template <typename Stages> exit_status run_guarded(Stages&& stages) {
    exit_status status = EXIT_STATUS_FAILED;
    try {
        status = stages();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory\n");
        status = EXIT_STATUS_FAILED;
    }
    // Looked at after memory exhaustion too. A status that already tells of a failure is kept:
    // only EXIT_STATUS_OK becomes EXIT_STATUS_FAILED.
    if (const int reason = standard_output_failure()) {
        std::fprintf(stderr, "morvanic-benchmark: cannot write to standard output: %s\n",
                     std::strerror(reason));
        if (status == EXIT_STATUS_OK) {
            status = EXIT_STATUS_FAILED;
        }
    }
    return status;
}

} // namespace

exit_status run_front_end(int argc, const char* const* argv) {
    return run_guarded([&] { return run_command_line(argc, argv); });
}

exit_status run_program(int argc, char** argv) {
    platform::report_oversized_writes_as_errors();
    const exit_status status = run_guarded([&] {
        const std::vector<std::string> arguments = platform::utf8_arguments(argc, argv);
        // These pointers borrow the buffers of the strings, so arguments must stay alive and
        // unchanged until run_command_line returns.
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        return run_command_line(static_cast<int>(pointers.size()), pointers.data());
    });
    // Started from Explorer, the window would close before the summary or an error is read.
    if (platform::wait_before_window_closes(platform::read_console_facts())) {
        name_files_and_wait_for_enter(written_files(), stdin, stderr);
    }
    return status;
}
