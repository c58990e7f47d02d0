/*
 * Turns the errno value that write_output_file returns into a status, setting errno only after the
 * temporary's cleanup, which could otherwise change it.
 */
#include "report/record_writer.h"

#include <cerrno>

benchmark_status write_record_file(const char* file_name, const record_writer& writer,
                                   const run_record& record) {
    const int reason = write_output_file(file_name, writer.mode,
                                         [&](std::FILE* out) { writer.write(record, out); });
    if (reason == 0) {
        return STATUS_OK;
    }
    errno = reason;
    return STATUS_REPORT_FAILED;
}
