// The result snapshot: a self-contained copy of the object's results with the variant scores
// and the ratios to the single-core score.

#include "benchmark/benchmark_object.h"
#include "benchmark/statistics.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Continuation bytes have the form 10xxxxxx: 0x82 & 0xC0 gives 0x80, while an ASCII or lead byte
// gives another value.
bool is_utf8_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Copies the text up to its first NUL and always terminates it. The size must be at least 1,
// because size - 1 would wrap at 0.
void copy_cut_text(char* buffer, std::size_t size, const std::string& text) {
    std::size_t length = std::strlen(text.c_str());
    if (length > size - 1) {
        // When the first byte left out continues a character, the cut moves back to that
        // character's lead byte and drops it whole. With size 5, "abc€" has 6 bytes: length
        // becomes 4, text[4] is a continuation byte, so length 3 leaves "abc".
        length = size - 1;
        // A character has at most three continuation bytes.
        for (int step = 0; step < 3 && length > 0 &&
                           is_utf8_continuation(static_cast<unsigned char>(text[length]));
             ++step) {
            --length;
        }
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Before any job is planned this is the object's setting; afterwards it is the thread count of the
// widest job.
int used_core_count(const benchmark* object) {
    if (object->job_count == 0) {
        return object->core_count;
    }
    int widest = 0;
    for (int i = 0; i < object->job_count; ++i) {
        widest = std::max(widest, object->jobs[i].thread_count);
    }
    return widest;
}

benchmark_results* benchmark_get_results(const benchmark* object, benchmark_results* results) {
    std::memset(results, 0, sizeof *results);
    results->core_count = used_core_count(object);
    copy_cut_text(results->date, sizeof results->date, object->date);
    copy_cut_text(results->comment, sizeof results->comment, object->comment);
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        for (int type = 0; type < JOB_TYPE_COUNT; ++type) {
            results->variants[variant].blocks[type] = object->results[variant][type];
        }
        // Needs every block of the variant in place, and works on the snapshot, so the object's
        // own blocks stay as filed.
        complete_variant(&results->variants[variant]);
    }
    return results;
}

benchmark_verification* benchmark_get_verification(const benchmark* object,
                                                   benchmark_verification* verification) {
    *verification = object->verification;
    return verification;
}

benchmark_status benchmark_set_verification(benchmark* object,
                                            const benchmark_verification* verification) {
    if (object->job_count > 0) {
        return STATUS_ALREADY_RUN;
    }
    // benchmark_run skips its own check on a passed verdict, so no other verdict is taken over.
    if (verification == nullptr || verification->verdict != VERIFICATION_PASSED) {
        return STATUS_BAD_ARGUMENT;
    }
    object->verification = *verification;
    return STATUS_OK;
}
