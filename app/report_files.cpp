// The last stage of the front end: the HTML page and the text report, named after the
// report name; and the check before the run that they can be written at all.

#include "app/report_files.h"

#include "app/print_text.h"
#include "platform/file_system.h"
#include "platform/guarded_files.h"
#include "report/html_report.h"
#include "report/output_file.h"
#include "report/text_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct report_file {
    const char* extension;
    const record_writer* writer;
};

// In the order they are written and named in messages.
const report_file report_files[] = {
    {".html", &html_report_writer},
    {".txt", &text_report_writer},
};
constexpr int REPORT_FILE_COUNT = sizeof report_files / sizeof report_files[0];

void say_cannot_write(std::FILE* err, const std::string& file_name, int reason) {
    print_text(err, "morvanic-benchmark: cannot write report \"%s\": %s\n", file_name.c_str(),
               std::strerror(reason));
}

} // namespace

std::string html_report_name(const char* report_name) {
    return report_name + std::string(report_files[0].extension);
}

std::string text_report_name(const char* report_name) {
    return report_name + std::string(report_files[1].extension);
}

std::string report_lock_file_name(const char* report_name) {
    return platform::directory_part(report_name) + REPORT_LOCK_FILE_NAME;
}

void say_cannot_lock_reports(std::FILE* err, const char* report_name, int reason,
                             std::chrono::milliseconds lock_patience) {
    const std::string lock_file = report_lock_file_name(report_name);
    std::string why;
    if (reason == ETIMEDOUT) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g s",
                      std::chrono::duration<double>(lock_patience).count());
        why = "another run has held the lock file \"" + lock_file + "\" for " + seconds +
              "; the old reports stay as they were";
    } else {
        why = "lock file \"" + lock_file + "\": " + std::strerror(reason);
    }
    print_text(err, "morvanic-benchmark: cannot write reports \"%s\" and \"%s\": %s\n",
               html_report_name(report_name).c_str(), text_report_name(report_name).c_str(),
               why.c_str());
}

benchmark_status check_report_destinations(const char* report_name, std::FILE* err) {
    for (const report_file& report : report_files) {
        const std::string file_name = report_name + std::string(report.extension);
        if (const std::string unusable = platform::unusable_file_name(file_name);
            !unusable.empty()) {
            print_text(err, "morvanic-benchmark: cannot write report \"%s\": %s\n",
                       file_name.c_str(), unusable.c_str());
            return STATUS_REPORT_FAILED;
        }
        if (const int reason = check_output_file(file_name)) {
            say_cannot_write(err, file_name, reason);
            return STATUS_REPORT_FAILED;
        }
    }
    // The lock file is only looked at: it is created when the reports are written.
    platform::file_lock lock;
    const int reason = lock.open(report_lock_file_name(report_name), false);
    if (reason != 0 && reason != ENOENT) {
        say_cannot_lock_reports(err, report_name, reason);
        return STATUS_REPORT_FAILED;
    }
    return STATUS_OK;
}

benchmark_status write_report_files(const run_record& record, const char* report_name,
                                    std::chrono::milliseconds lock_patience,
                                    const report_replaced_hook& on_replaced) {
    const std::string name = report_name;
    output_file files[REPORT_FILE_COUNT] = {output_file(name + report_files[0].extension),
                                            output_file(name + report_files[1].extension)};

    // Every report is attempted, so that each failure is named; none replaces its old file
    // unless all are ready to.
    bool all_ready = true;
    for (int i = 0; i < REPORT_FILE_COUNT; ++i) {
        const record_writer& writer = *report_files[i].writer;
        int reason = stage_output_file(files[i], writer.mode,
                                       [&](std::FILE* out) { writer.write(record, out); });
        if (reason == 0) {
            reason = files[i].check_target();
        }
        if (reason != 0) {
            say_cannot_write(stderr, files[i].target(), reason);
            all_ready = false;
        }
    }
    if (!all_ready) {
        return STATUS_REPORT_FAILED; // the temporaries go with the file objects
    }
    // Another writer of the same pair now waits until both of these are in place.
    platform::file_lock lock;
    int lock_reason = lock.open(report_lock_file_name(report_name));
    if (lock_reason == 0) {
        lock_reason = lock.acquire(lock_patience);
    }
    if (lock_reason != 0) {
        say_cannot_lock_reports(stderr, report_name, lock_reason, lock_patience);
        return STATUS_REPORT_FAILED;
    }
    benchmark_status status = STATUS_OK;
    for (output_file& file : files) {
        if (const int reason = file.commit()) {
            say_cannot_write(stderr, file.target(), reason);
            status = STATUS_REPORT_FAILED;
        } else if (on_replaced) {
            on_replaced(file.target());
        }
    }
    return status;
}
