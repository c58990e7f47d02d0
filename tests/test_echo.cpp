// The parameter echo, byte for byte.

#include "app/echo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Captures what print_parameter_echo writes by giving it a temporary file and reading that back
// whole.
std::string echo(const benchmark_params& params, const benchmark_info& info) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    print_parameter_echo(out, params, info);
    // The file began empty, so the position after printing is the length of the text. It has to be
    // taken before the rewind, which sets it to 0.
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    return text;
}

// The compiler and version given here must not turn up in the echo; only the processor name and
// the 8 cores are drawn from it.
const benchmark_info machine{"GCC 12.2.0 x86_64-linux-gnu", "3.0.0", "Example CPU @ 3.00GHz", 8};

} // namespace

// Default parameters ask for no particular core count, so the 8 comes from machine and is marked
// "(auto)".
TEST(Echo, DefaultsShowTheAutomaticCoreCount) {
    EXPECT_EQ(echo(benchmark_params{}, machine),
              "Running benchmark_params:\n"
              "Report file: .................. morvanic-benchmark-report\n"
              "CPU: .......................... Example CPU @ 3.00GHz\n"
              "Core count: ................... 8 (auto)\n"
              "Execution time per kernel: .... 0.5 second(s)\n"
              "Execution mode: ............... Full\n");
}

TEST(Echo, GivenValuesAreShownAsParsed) {
    struct echo_case {
        benchmark_params params;
        const char* expected_tail; // from the core count line on
    };
    benchmark_params manual;
    // Shown with one decimal. 2.25 is exact in binary and lies halfway, so it rounds to the even
    // digit and prints as 2.2, not 2.3.
    manual.time_per_kernel = 2.25;
    manual.execution_mode = MODE_MANUAL;
    manual.core_count = 3;
    benchmark_params workstation;
    workstation.execution_mode = MODE_WORKSTATION;
    workstation.core_count = 16; // more than the machine has: shown as given
    workstation.time_per_kernel = 0.0;
    const echo_case cases[] = {
        {manual, "Core count: ................... 3\n"
                 "Execution time per kernel: .... 2.2 second(s)\n"
                 "Execution mode: ............... Manual\n"},
        // The echo shows the time per kernel, not the eight-fold time of workstation jobs.
        {workstation, "Core count: ................... 16\n"
                      "Execution time per kernel: .... 0.0 second(s)\n"
                      "Execution mode: ............... Workstation\n"},
    };
    for (const echo_case& c : cases) {
        std::string text = echo(c.params, machine);
        std::string tail = c.expected_tail;
        // Stops the test if the echo is shorter than the tail: the unsigned subtraction below
        // would wrap round and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST(Echo, ReportNameIsPrintedUnchanged) {
    benchmark_params params;
    // The slash and the blank check that the name is neither quoted, shortened nor turned into a
    // full path.
    params.report_name = "results/run 1";
    EXPECT_NE(echo(params, machine).find("Report file: .................. results/run 1\n"),
              std::string::npos);
}
