// --version: one line with the version and the build of the kernels; nothing runs.

#include "app/command.h"
#include "app/standard_output.h"
#include "app/version_line.h"
#include "benchmark/engine.h"

#include <cstdio>

exit_status version_command(const command_line&) {
    benchmark_ptr object(benchmark_create());
    if (!object) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the benchmark\n");
        return EXIT_STATUS_FAILED;
    }
    benchmark_info info{};
    benchmark_get_info(object.get(), &info);
    std::printf("%s\n", version_line(info, benchmark_get_build()).c_str());
    note_standard_output_state();
    return EXIT_STATUS_OK;
}
