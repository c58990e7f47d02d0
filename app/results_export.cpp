/*
 * Checks and writes the files that record a finished run, either under a name the caller fixes or
 * under a generated one in a results directory. The results file functions with a fixed name only
 * add the label and the writer to the general ones. The directory variant stages its output once
 * and then tries names until one is free. Failures end in one error line and STATUS_REPORT_FAILED.
 */
#include "app/results_export.h"

#include "app/print_text.h"
#include "app/results_naming.h"
#include "platform/guarded_files.h"
#include "platform/platform.h"
#include "report/results_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void say_cannot_write(const char* what, const std::string& file_name, int reason) {
    print_text(stderr, "morvanic-benchmark: cannot write %s \"%s\": %s\n", what, file_name.c_str(),
               std::strerror(reason));
}

void say_cannot_write(const std::string& file_name, int reason) {
    say_cannot_write("results file", file_name, reason);
}

} // namespace

benchmark_status check_record_destination(const char* what, const std::string& file_name) {
    // The name is judged first because this refusal brings its own text, while the next check
    // returns an error number for strerror.
    if (const std::string unusable = platform::unusable_file_name(file_name); !unusable.empty()) {
        print_text(stderr, "morvanic-benchmark: cannot write %s \"%s\": %s\n", what,
                   file_name.c_str(), unusable.c_str());
        return STATUS_REPORT_FAILED;
    }
    if (const int reason = check_output_file(file_name)) {
        say_cannot_write(what, file_name, reason);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

benchmark_status write_record_output(const char* what, const std::string& file_name,
                                     const record_writer& writer, const run_record& record) {
    // Running out of memory while the document is built leaves no temporary behind either.
    if (write_record_file(file_name.c_str(), writer, record) != STATUS_OK) {
        // The reason is taken from errno, so no call that could change it may come between the
        // failed write and this line.
        say_cannot_write(what, file_name, errno);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

benchmark_status check_results_destination(const std::string& file_name) {
    return check_record_destination("results file", file_name);
}

benchmark_status write_results_file(const std::string& file_name, const run_record& record) {
    return write_record_output("results file", file_name, results_file_writer, record);
}

namespace {

// Files of the same host, second and process id are all but impossible (a process id is
// reused only after the process ended), but containers can share a host name.
constexpr int MAX_NAME_ATTEMPTS = 1000;

// Attempt 0 is also the name the writing loop tries first, so the check before the run looks at
// that same path.
std::string first_path(const results_directory_target& target) {
    return path_in_directory(
        target.directory, results_file_name(target.host, target.start_utc, target.process_id, 0));
}

} // namespace

benchmark_status check_results_directory(const results_directory_target& target) {
    return check_results_destination(first_path(target));
}

benchmark_status write_results_file_into(const results_directory_target& target,
                                         const run_record& record, std::string* written) {
    output_file file(first_path(target));
    int reason = stage_output_file(file, results_file_writer.mode,
                                   [&](std::FILE* out) { results_file_writer.write(record, out); });
    if (reason == 0) {
        // Starting with EEXIST lets the loop begin; after that only a name already taken leads to
        // another attempt. If attempts 0 and 1 are taken and 2 is free, the third round ends with
        // 0. When all 1000 are taken, EEXIST remains as the reason.
        reason = EEXIST;
        for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS && reason == EEXIST; ++attempt) {
            file.retarget(
                path_in_directory(target.directory, results_file_name(target.host, target.start_utc,
                                                                      target.process_id, attempt)));
            reason = file.commit_as_new();
        }
    }
    if (reason == 0) {
        *written = file.target();
        return STATUS_OK;
    }
    // After a failed loop, the target named here is the last one tried, not the first.
    say_cannot_write(file.target(), reason);
    return STATUS_REPORT_FAILED;
}

std::string utc_time_text(std::time_t time) {
    std::tm utc{};
    if (!platform::utc_time(time, &utc)) {
        return {};
    }
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 print as 2025-03.
    std::snprintf(text, sizeof text, "%04i-%02i-%02iT%02i:%02i:%02iZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}
