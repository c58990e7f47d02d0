// The options for runs in batch jobs, in the real program: --no-progress leaves out only the
// progress line, and --results-dir writes the same document as --export-json under a name of
// its own, checked before the run like every output.

#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

namespace {

// The scores of two runs differ; everything else must not.
// Figures and the blanks that pad them to a column, which depend on how many digits they have;
// "nan" is the figure of a kernel that ran below the clock's resolution in one run (-t 0) and
// not in the other.
std::string without_figures(const std::string& text) {
    return std::regex_replace(text, std::regex("(-?nan|[0-9]+(\\.[0-9]+)?) *"), "# ");
}

// Standard error without the warnings that depend on the machine's load of the moment: the
// speed probes, the shape of the passes, the processor share and a kernel left without a rate
// by a busy clock.
std::string steady_warnings(const std::string& err) {
    return without_figures(std::regex_replace(
        err,
        std::regex(".*(speed changed|throughput changed|differ in shape|held the "
                   "processor|not finite and positive).*\n"),
        ""));
}

constexpr const char* results_line = "Results file: ";

} // namespace

TEST_F(EndToEnd, NoProgressPrintsWhatANormalRunPrintsWithoutTheProgressLine) {
    const std::string common = "-t 0 -j 1 -o " + in_quotes(report_name());
    const program_result normal = run(common);
    const program_result quiet = run(common + " --no-progress");
    ASSERT_EQ(normal.exit_status, 0) << normal.err;
    ASSERT_EQ(quiet.exit_status, 0) << quiet.err;

    // A normal run: the echo, the progress line (rewritten after carriage returns), its line
    // end, an empty line and the summary.
    const std::size_t progress_start = normal.out.find('\r');
    const std::size_t progress_end = normal.out.find('\n', progress_start);
    ASSERT_NE(progress_end, std::string::npos) << normal.out;
    const std::string expected =
        normal.out.substr(0, progress_start) + normal.out.substr(progress_end + 1);
    EXPECT_EQ(quiet.out.find('\r'), std::string::npos) << quiet.out;
    EXPECT_EQ(without_figures(quiet.out), without_figures(expected)) << quiet.out;
    EXPECT_NE(quiet.out.find("\n\nOVERALL RESULT"), std::string::npos) << quiet.out;
    EXPECT_EQ(steady_warnings(quiet.err), steady_warnings(normal.err));
    EXPECT_TRUE(std::filesystem::is_regular_file(report_name() + ".html"));
}

TEST_F(EndToEnd, ResultsDirectoryGetsTheExportedDocumentUnderANameOfItsOwn) {
    const std::filesystem::path shared = directory / "shared";
    std::filesystem::create_directory(shared);
    const std::string exported = utf8_of(directory / "exported.json");
    const program_result result =
        run("-t 0 -j 1 --no-progress -o " + in_quotes(report_name()) + " --results-dir " +
            in_quotes(utf8_of(shared)) + " --export-json " + in_quotes(exported));
    ASSERT_EQ(result.exit_status, 0) << result.err;

    // The name is the last line of standard output, in the directory given.
    const std::size_t line = result.out.rfind(results_line);
    ASSERT_NE(line, std::string::npos) << result.out;
    std::string written = result.out.substr(line + std::strlen(results_line));
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(written.back(), '\n');
    written.pop_back();
    const std::filesystem::path file = path_from_utf8(written);
    EXPECT_EQ(file.parent_path(), shared);
    EXPECT_EQ(file.extension(), ".json");
    EXPECT_TRUE(std::regex_match(utf8_of(file.filename()),
                                 std::regex(".+-[0-9]{8}T[0-9]{6}Z-[0-9]+\\.json")))
        << written;
    EXPECT_EQ(read_bytes(file), read_bytes(directory / "exported.json"));

    // A directory that is not there stops the run before its first job.
    const program_result missing =
        run("-t 0 -j 1 -o " + in_quotes(report_name()) + " --results-dir " +
            in_quotes(utf8_of(directory / "missing")));
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_NE(missing.err.find("cannot write results file"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out.find("OVERALL RESULT"), std::string::npos) << missing.out;
}
