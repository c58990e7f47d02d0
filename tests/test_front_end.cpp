// The whole front end in this process, where memory can be made to run out: exhaustion ends
// the program with one error line and status 1, before any benchmark job has run.

#include "app/front_end.h"
#include "tests/allocation_failure.h"

#include <gtest/gtest.h>

#include <string>

TEST(FrontEnd, MemoryExhaustionEndsWithOneLineAndStatusOne) {
    // A megabyte of comment or report name that cannot be copied: the comment fails in the
    // engine's setter, the report name when the front end derives the report file names.
    const std::string long_text(1 << 20, 'x');
    const struct {
        const char* option;
        const char* error;
    } cases[] = {
        {"-c", "morvanic-benchmark: not enough memory for the comment\n"},
        {"-o", "morvanic-benchmark: not enough memory\n"},
    };
    for (const auto& c : cases) {
        const char* argv[] = {"morvanic-benchmark", "-t", "0", "-j", "1", c.option,
                              long_text.c_str()};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = -1;
        {
            const large_allocations_fail exhausted(1 << 19);
            status = run_front_end(7, argv);
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << c.option;
        EXPECT_EQ(err, c.error) << c.option;
        EXPECT_EQ(out.find('\r'), std::string::npos) << c.option << ": no progress line";
    }
}
