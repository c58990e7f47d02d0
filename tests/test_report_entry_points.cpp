// The engine's report entry points, report_write_html and report_write_text: both write the
// finished object's results, with its texts cut as its result snapshot cuts them. The suites
// are quick fakes, so nothing here measures anything.

#include "benchmark/benchmark_object.h"
#include "report/html_report.h"
#include "report/text_report.h"
#include "report_snapshots.h"
#include "tests/fake_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace report_test;

namespace {

// Stands in for a kernel suite: it fills in each rate with the same value and returns 0 for
// success. With equal rates the report's figure is known beforehand, 4.00.
int fake_suite(worker_context* context) {
    for (double& rate : context->result.rates) {
        rate = 4.0;
    }
    return 0;
}

// One character of two bytes in UTF-8. After 126 bytes it would end at byte 128, so a cut at 127
// bytes would split it; the snapshot must drop it whole.
const std::string e_acute = "\xC3\xA9";
// 126 bytes, then a character across the snapshot's 127 bytes: the cut leaves it out.
const std::string long_comment = std::string(126, 'c') + e_acute + " and more";
const std::string cut_comment(126, 'c');

// Leaves a finished object behind for each test. The fake suites have to be installed before the
// run, or the run would not use them.
class ReportEntryPoints : public scratch_directory {
  protected:
    void SetUp() override {
        scratch_directory::SetUp();
        ASSERT_NE(object, nullptr);
        environment.use_suites(fake_suite, fake_suite);
        environment.install(*object);
        benchmark_set_mode(object.get(), MODE_MANUAL);
        benchmark_set_cores(object.get(), 1);
        benchmark_set_time(object.get(), 0.5);
        ASSERT_EQ(benchmark_set_comment(object.get(), long_comment.c_str()), STATUS_OK);
        ASSERT_EQ(benchmark_run(object.get()), STATUS_OK);
        // Set after the run so that the reports show these fixed values. The angle brackets in the
        // processor name tell the formats apart: the text report keeps them, the page must escape
        // them.
        object->date = "09:05 01/02/2027";
        object->cpu_name = "Entry <CPU>";
    }

    // Declared before the environment installed on it, so the object is destroyed after that
    // environment.
    benchmark_ptr object{benchmark_create()};
    fake_environment environment;
};

} // namespace

TEST_F(ReportEntryPoints, TextReportHoldsTheObjectsSnapshot) {
    const std::string file = path_of("report.txt");
    ASSERT_EQ(report_write_text(object.get(), file.c_str()), STATUS_OK);
    const std::string text = read_file(file, true);
    const std::string lines[] = {
        "Date               - 09:05 01/02/2027\r\n",
        "Core count         - 1\r\n",
        "CPU name           - Entry <CPU>\r\n",
        "Comment            - " + cut_comment + "\r\n",
        "Manual             - 4.00   (ratio x0.0)\r\n",
    };
    for (const std::string& line : lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// Looks for each label together with its value cell, so a right value in the wrong row fails. The
// tabs and line breaks between the cells are part of the match, so a change to the page's layout
// has to be made here too.
TEST_F(ReportEntryPoints, HtmlReportHoldsTheObjectsSnapshot) {
    const std::string file = path_of("report.html");
    ASSERT_EQ(report_write_html(object.get(), file.c_str()), STATUS_OK);
    const std::string page = read_file(file, false);
    const std::string cells[] = {
        "<td>Date</td>\n\t\t\t<td colspan=\"4\">09:05 01/02/2027</td>",
        "<td>Core count</td>\n\t\t\t<td colspan=\"4\">1</td>",
        "<td>CPU name</td>\n\t\t\t<td colspan=\"4\">Entry &lt;CPU&gt;</td>",
        "<td>Comment</td>\n\t\t\t<td colspan=\"4\">" + cut_comment + "</td>",
    };
    for (const std::string& cell : cells) {
        EXPECT_NE(page.find(cell), std::string::npos) << cell;
    }
}

TEST_F(ReportEntryPoints, MissingDirectoryIsAReportFailureWithTheSystemReason) {
    const std::string missing = path_of("missing") + "/report";
    for (auto* write : {report_write_html, report_write_text}) {
        // Cleared before each call, so that ENOENT must come from this write and not be left over
        // from the previous one. The entry points return only a general failure status; the
        // system's reason reaches the caller through errno.
        errno = 0;
        EXPECT_EQ(write(object.get(), missing.c_str()), STATUS_REPORT_FAILED);
        EXPECT_EQ(errno, ENOENT);
    }
}
