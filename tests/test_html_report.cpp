// The HTML page, byte for byte, from hand-made snapshots; escaping; failures to write.

#include "report/html_report.h"
#include "report_snapshots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace report_test;

namespace {

// Runs the HTML writer on hand-made cases through write_record_file into a scratch directory, then
// compares the page read back with a stored expected one or searches it for escaped cells. The
// helper names the output after the case, so the cases of one loop get separate files. It reports
// a bad status without stopping, so the comparison still runs.
class HtmlReport : public scratch_directory {
  protected:
    // The page as the platform's text mode reads it back: on Windows the file's CR LF line
    // ends become LF again, elsewhere the bytes are compared as they are.
    std::string write_and_read(const report_case& c) {
        const std::string file = path_of(std::string(c.name) + ".html");
        EXPECT_EQ(write_record_file(file.c_str(), html_report_writer, record_of(c)), STATUS_OK);
        return read_file(file, false);
    }
};

} // namespace

TEST_F(HtmlReport, PageMatchesTheExpectedFileForEveryMode) {
    for (const report_case& c : {full_8_cores(), full_3_cores(), workstation(), manual()}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_and_read(c), read_expected(std::string(c.name) + ".html"));
    }
}

TEST_F(HtmlReport, ReplacesALongerExistingFile) {
    const report_case c = full_8_cores();
    const std::string file = path_of("old.html");
    // The temporary stream closes with this statement, so the old bytes are in the file before the
    // writer opens it; without truncation their tail would follow the page.
    std::ofstream(file) << std::string(40000, 'x');
    ASSERT_EQ(write_record_file(file.c_str(), html_report_writer, record_of(c)), STATUS_OK);
    EXPECT_EQ(read_file(file, false), read_expected("full_8_cores.html"));
}

TEST_F(HtmlReport, EscapesMarkupInEveryTextFromOutsideTheProgram) {
    report_case c = full_8_cores();
    // Holds the five characters that the expected cell shows as entities, so one string can fill
    // all the text fields.
    const char* markup = "a<b> & \"c\" 'd'";
    const std::string escaped = "<td colspan=\"4\">a&lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;</td>";
    c.info = benchmark_info{markup, markup, markup, 8};
    set_texts(c.results, markup, markup);

    const std::string page = write_and_read(c);
    for (const char* label : {"Version", "Date", "Compiler", "CPU name", "Comment"}) {
        const std::string row = std::string("<td>") + label + "</td>\n\t\t\t" + escaped;
        EXPECT_NE(page.find(row), std::string::npos) << label;
    }
    // Also catches a raw copy outside the five rows searched above.
    EXPECT_EQ(page.find(markup), std::string::npos);
}

TEST_F(HtmlReport, MissingDirectoryFailsWithTheSystemReasonAndCreatesNothing) {
    const report_case c = full_8_cores();
    const std::filesystem::path file = directory / "missing" / "report.html";
    // A successful call need not reset errno, so an ENOENT left from earlier could otherwise pass
    // for this failure's reason.
    errno = 0;
    EXPECT_EQ(write_record_file(file.string().c_str(), html_report_writer, record_of(c)),
              STATUS_REPORT_FAILED);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(file));
}
