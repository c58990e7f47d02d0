// The last stage of the front end: the HTML page and the text report, named after the
// report name.

#include "app/report_files.h"

#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using report_writer = benchmark_status (*)(benchmark* object, const char* file_name);

// Writes one report; on failure says which file and why on standard error.
bool write_one_report(report_writer write, benchmark* object, const std::string& file_name) {
    if (write(object, file_name.c_str()) == STATUS_OK) {
        return true;
    }
    const int reason = errno; // before anything else can change it
    std::fprintf(stderr, "morvanic-benchmark: cannot write report \"%s\": %s\n", file_name.c_str(),
                 std::strerror(reason));
    return false;
}

} // namespace

benchmark_status write_report_files(benchmark* object, const char* report_name) {
    const std::string name = report_name;
    // A failed page does not stop the text report: the user gets whatever can be written.
    const bool html_written = write_one_report(report_write_html, object, name + ".html");
    const bool text_written = write_one_report(report_write_text, object, name + ".txt");
    return html_written && text_written ? STATUS_OK : STATUS_REPORT_FAILED;
}
