#include "app/results_export.h"

#include "app/print_text.h"
#include "platform/platform.h"
#include "report/results_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void say_cannot_write(const std::string& file_name, int reason) {
    print_text(stderr, "morvanic-benchmark: cannot write results file \"%s\": %s\n",
               file_name.c_str(), std::strerror(reason));
}

} // namespace

benchmark_status check_results_destination(const std::string& file_name) {
    if (const int reason = check_output_file(file_name)) {
        say_cannot_write(file_name, reason);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

benchmark_status write_results_file(const std::string& file_name, const run_record& record) {
    // Running out of memory while the document is built leaves no temporary behind either.
    if (write_record_file(file_name.c_str(), results_file_writer, record) != STATUS_OK) {
        say_cannot_write(file_name, errno);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

std::string utc_time_text() {
    std::tm utc{};
    if (!platform::utc_time(std::time(nullptr), &utc)) {
        return {};
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04i-%02i-%02iT%02i:%02i:%02iZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}
