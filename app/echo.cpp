/*
 * Prints the run's settings to the given stream as aligned label and value lines, taken from
 * params, with the CPU name and the fallback core count from info.
 */
#include "app/echo.h"

#include "app/print_text.h"

void print_parameter_echo(std::FILE* out, const benchmark_params& params,
                          const benchmark_info& info) {
    print_text(out, "Running benchmark_params:\n");
    print_text(out, "Report file: .................. %s\n", params.report_name);
    print_text(out, "CPU: .......................... %s\n", info.cpu_name);
    // Zero means no count was set: with 8 in info.core_count the line reads "8 (auto)".
    if (params.core_count != 0) {
        print_text(out, "Core count: ................... %i%s\n", params.core_count, "");
    } else {
        print_text(out, "Core count: ................... %i%s\n", info.core_count, " (auto)");
    }
    print_text(out, "Execution time per kernel: .... %.1f second(s)\n", params.time_per_kernel);
    // Any mode the parser produces is one of the three named ones.
    print_text(out, "Execution mode: ............... %s\n",
               execution_mode_names[params.execution_mode]);
    // Zero or less prints no line.
    if (params.repeat_count > 0) {
        print_text(out, "Repetitions: .................. %i\n", params.repeat_count);
    }
}
