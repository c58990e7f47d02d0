// The text report, byte for byte, from hand-made snapshots; separators; failures to write.

#include "report/text_report.h"
#include "report_snapshots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace report_test;

namespace {

// How this platform's C library prints the quotient 0 / 0 with "%.1f": the optimized ratio
// of a Manual run. glibc writes "-nan" (the quotient has its sign bit set on x86-64), the
// C99 printf of mingw-w64 writes "nan". The expected Manual report holds "{nan}" there.
std::string printed_zero_by_zero() {
    volatile double zero = 0.0;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", zero / zero);
    return text;
}

std::string expected_text_report(const std::string& name) {
    std::string expected = read_expected(name + ".txt");
    const std::string placeholder = "{nan}";
    const std::size_t at = expected.find(placeholder);
    if (at != std::string::npos) {
        expected.replace(at, placeholder.size(), printed_zero_by_zero());
    }
    return expected;
}

class TextReport : public scratch_directory {};

std::string separator_text(int columns) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("morvanic-separator-" + std::to_string(std::random_device{}()) + ".txt");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot create " << path.string();
        return {};
    }
    report_write_separator(file, columns);
    std::fclose(file);
    std::string text = read_file(path, true);
    std::filesystem::remove(path);
    return text;
}

} // namespace

TEST(TextReportNan, ZeroByZeroPrintsAsOneOfTheKnownSpellings) {
    const std::string printed = printed_zero_by_zero();
    EXPECT_TRUE(printed == "-nan" || printed == "nan") << printed;
}

TEST_F(TextReport, ReportMatchesTheExpectedFileForEveryMode) {
    for (const report_case& c : {full_8_cores(), full_3_cores(), workstation(), manual()}) {
        SCOPED_TRACE(c.name);
        const std::string file = path_of(std::string(c.name) + ".txt");
        ASSERT_EQ(write_record_file(file.c_str(), text_report_writer, record_of(c)), STATUS_OK);
        EXPECT_EQ(read_file(file, true), expected_text_report(c.name));
    }
}

TEST(TextReportSeparator, HasOneSegmentPerColumnAndEndsWithCrLf) {
    EXPECT_EQ(separator_text(0), "+---------------+\r\n");
    EXPECT_EQ(separator_text(1), "+---------------+-------------+\r\n");
    EXPECT_EQ(separator_text(3), "+---------------+-------------+-------------+-------------+\r\n");
}

TEST_F(TextReport, MissingDirectoryFailsWithTheSystemReasonAndCreatesNothing) {
    const report_case c = full_8_cores();
    const std::filesystem::path file = directory / "missing" / "report.txt";
    errno = 0;
    EXPECT_EQ(write_record_file(file.string().c_str(), text_report_writer, record_of(c)),
              STATUS_REPORT_FAILED);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(file));
}
