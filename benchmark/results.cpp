// The result snapshot: a self-contained copy of the object's results with the variant scores
// and the ratios to the single-core score.

#include "benchmark/benchmark_object.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

bool is_utf8_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Copies text into a buffer of the given size, cut to size - 1 bytes at most and
// terminated. A cut never splits a UTF-8 character: when the first byte left out continues
// a character, the whole character is left out.
void copy_cut_text(char* buffer, std::size_t size, const std::string& text) {
    std::size_t length = std::strlen(text.c_str());
    if (length > size - 1) {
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

void complete_variant(variant_results* variant) {
    result_block* blocks = variant->blocks;
    const result_block& single = blocks[JOB_SINGLE_CORE];

    // A missing multi-core or quad-core result stands in as the single-core one.
    if (single.valid) {
        if (!blocks[JOB_MULTI_CORE].valid) {
            blocks[JOB_MULTI_CORE] = single;
        }
        if (!blocks[JOB_QUAD_CORE].valid) {
            blocks[JOB_QUAD_CORE] = single;
        }
    }
    variant->score =
        std::cbrt(single.score * blocks[JOB_MULTI_CORE].score * blocks[JOB_QUAD_CORE].score);

    if (single.valid) {
        const double single_score = single.score;
        for (int type = JOB_MANUAL; type < JOB_TYPE_COUNT; ++type) {
            blocks[type].ratio = blocks[type].score / single_score;
        }
    }
}

} // namespace

benchmark_results* benchmark_get_results(const benchmark* object, benchmark_results* results) {
    std::memset(results, 0, sizeof *results);
    results->core_count = object->core_count;
    copy_cut_text(results->date, sizeof results->date, object->date);
    copy_cut_text(results->comment, sizeof results->comment, object->comment);
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        for (int type = 0; type < JOB_TYPE_COUNT; ++type) {
            results->variants[variant].blocks[type] = object->results[variant][type];
        }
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
    if (verification == nullptr || verification->verdict != VERIFICATION_PASSED) {
        return STATUS_BAD_ARGUMENT;
    }
    object->verification = *verification;
    return STATUS_OK;
}

int benchmark_get_jobs(const benchmark* object, benchmark_job_info* jobs, int capacity) {
    for (int i = 0; i < object->job_count && i < capacity; ++i) {
        const benchmark_job& job = object->jobs[i];
        jobs[i] = benchmark_job_info{job.job_type,        job.build_variant, job.thread_count,
                                     job.time_per_kernel, job.probe_before,  job.probe_after,
                                     job.processor_time};
    }
    return object->job_count;
}

int benchmark_get_warning_count(const benchmark* object) {
    return static_cast<int>(object->warnings.size());
}

const char* benchmark_get_warning(const benchmark* object, int index) {
    if (index < 0 || index >= benchmark_get_warning_count(object)) {
        return nullptr;
    }
    return object->warnings[index].c_str();
}
