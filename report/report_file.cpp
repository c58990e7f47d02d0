/*
 * Adapts a report body to the output writer by binding the info and results it needs, and takes
 * the snapshot such a body is given.
 */
#include "report/report_file.h"

#include <cerrno>

benchmark_status write_report_file(const char* file_name, output_mode mode,
                                   report_body_writer write_body, const benchmark_info& info,
                                   const benchmark_results& results) {
    const int reason =
        write_output_file(file_name, mode, [&](std::FILE* out) { write_body(out, info, results); });
    if (reason == 0) {
        return STATUS_OK;
    }
    errno = reason;
    return STATUS_REPORT_FAILED;
}

report_snapshot take_report_snapshot(benchmark* object) {
    // Value-initialised, so that no field is indeterminate, whatever the two calls fill in.
    report_snapshot snapshot{};
    benchmark_get_info(object, &snapshot.info);
    benchmark_get_results(object, &snapshot.results);
    return snapshot;
}
