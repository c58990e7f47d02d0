#include "report/report_file.h"

#include <cerrno>

benchmark_status write_report_file(const char* file_name, const char* mode,
                                   report_body_writer write_body, const benchmark_info& info,
                                   const benchmark_results& results) {
    errno = 0;
    std::FILE* out = std::fopen(file_name, mode);
    if (out == nullptr) {
        return STATUS_REPORT_FAILED;
    }
    write_body(out, info, results);
    // Writes are buffered: a full disk may show only in ferror or only when fclose flushes.
    // Keep the reason of the first failure; the close that follows may overwrite errno.
    int reason = std::ferror(out) ? errno : 0;
    bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 && !failed) {
        failed = true;
        reason = errno;
    }
    if (!failed) {
        return STATUS_OK;
    }
    errno = reason != 0 ? reason : EIO;
    return STATUS_REPORT_FAILED;
}
