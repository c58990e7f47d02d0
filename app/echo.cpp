#include "app/echo.h"

void print_parameter_echo(std::FILE* out, const benchmark_params& params,
                          const benchmark_info& info) {
    std::fprintf(out, "Running benchmark_params:\n");
    std::fprintf(out, "Report file: .................. %s\n", params.report_name);
    std::fprintf(out, "CPU: .......................... %s\n", info.cpu_name);
    if (params.core_count != 0) {
        std::fprintf(out, "Core count: ................... %i%s\n", params.core_count, "");
    } else {
        std::fprintf(out, "Core count: ................... %i%s\n", info.core_count, " (auto)");
    }
    std::fprintf(out, "Execution time per kernel: .... %.1f second(s)\n", params.time_per_kernel);
    // Any mode the parser produces is one of the three named ones.
    std::fprintf(out, "Execution mode: ............... %s\n",
                 execution_mode_names[params.execution_mode]);
}
