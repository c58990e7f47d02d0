/*
 * Checks before a run that its results file can be written, and afterwards writes the text built
 * from the run and its repetitions. Both steps turn a failure into one error line on standard
 * error and STATUS_REPORT_FAILED. A separate helper gives the current time as UTC text.
 */
#include "app/results_file.h"

#include "app/console_text.h"
#include "platform/guarded_files.h"
#include "platform/platform.h"
#include "report/output_file.h"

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
    // An unusable name is refused with a ready-made text; only the check after it yields an error
    // number that strerror can put into words.
    if (const std::string unusable = platform::unusable_file_name(file_name); !unusable.empty()) {
        print_text(stderr, "morvanic-benchmark: cannot write results file \"%s\": %s\n",
                   file_name.c_str(), unusable.c_str());
        return STATUS_REPORT_FAILED;
    }
    if (const int reason = check_output_file(file_name)) {
        say_cannot_write(file_name, reason);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

benchmark_status write_results_file(const std::string& file_name, const results_json_run& run,
                                    const std::vector<benchmark*>& repetitions) {
    // Built before the file is opened, so that running out of memory leaves no temporary.
    const std::string text = results_json_text(run, repetitions);
    // The reason is the return value, so the error line does not depend on errno.
    const int reason = write_output_file(file_name, output_mode::binary, [&](std::FILE* out) {
        std::fwrite(text.data(), 1, text.size(), out);
    });
    if (reason != 0) {
        say_cannot_write(file_name, reason);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

std::string utc_time_text() {
    std::tm utc{};
    // A time that cannot be converted gives an empty string, which callers must expect.
    if (!platform::utc_time(std::time(nullptr), &utc)) {
        return {};
    }
    char text[64];
    // Years count from 1900 and months from 0: 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04i-%02i-%02iT%02i:%02i:%02iZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}
