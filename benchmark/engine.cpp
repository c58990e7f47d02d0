// The benchmark object: creation, settings and identification.

#include "benchmark/benchmark_object.h"
#include "benchmark/optimized_instances.h"
#include "records/run_settings.h"

#include <cmath>
#include <new>
#include <string>
#include <utility>

// The build sets both (CMakeLists.txt holds the one version number).
#if !defined(MORVANIC_COMPILER_TEXT) || !defined(MORVANIC_VERSION_TEXT)
#error "MORVANIC_COMPILER_TEXT and MORVANIC_VERSION_TEXT come from the build"
#endif

namespace {

// info borrows the object's texts; refresh the pointers whenever a text may have moved.
void point_info_at_texts(benchmark* object) {
    object->info.compiler = object->compiler.c_str();
    object->info.version = object->version.c_str();
    object->info.cpu_name = object->cpu_name.c_str();
}

} // namespace

// Returns null when either the object or one of its texts cannot be allocated, so no exception for
// lack of memory leaves the try block.
benchmark* benchmark_create() {
    auto* object = new (std::nothrow) benchmark{};
    if (object == nullptr) {
        return nullptr;
    }
    try {
        object->core_count = system_core_count();
        object->time_per_kernel = DEFAULT_TIME_PER_KERNEL;
        object->execution_mode = MODE_FULL;
        object->compiler = MORVANIC_COMPILER_TEXT;
        object->version = MORVANIC_VERSION_TEXT;
        object->cpu_name = system_cpu_name();
    } catch (const std::bad_alloc&) {
        delete object;
        return nullptr;
    }
    object->info.core_count = object->core_count;
    // Must follow the last text assignment: assigning a string can move its characters and leave
    // an earlier pointer dangling.
    point_info_at_texts(object);
    // Replaces the baseline instance that a new run_environment starts with.
    object->environment.instances[VARIANT_OPTIMIZED] =
        &optimized_instance(platform::highest_runnable_isa_level());
    return object;
}

benchmark_status benchmark_destroy(benchmark* object) {
    if (object == nullptr) {
        return STATUS_NO_OBJECT;
    }
    delete object;
    return STATUS_OK;
}

benchmark_status benchmark_set_time(benchmark* object, double seconds) {
    if (!is_valid_time_per_kernel(seconds)) {
        return STATUS_BAD_ARGUMENT;
    }
    object->time_per_kernel = seconds;
    return STATUS_OK;
}

// 0 selects all logical processors. A count above them is stored even though the status is
// STATUS_BAD_ARGUMENT: 12 on a machine with 8 gives 12 threads for the widest job, while info
// keeps reporting 8.
benchmark_status benchmark_set_cores(benchmark* object, int cores) {
    const int logical = system_core_count();
    object->info.core_count = logical;
    object->core_count = cores == 0 ? logical : cores;
    // More threads than processors is allowed, but reported.
    return cores > logical ? STATUS_BAD_ARGUMENT : STATUS_OK;
}

benchmark_status benchmark_set_mode(benchmark* object, int mode) {
    if (mode < 0 || mode >= EXECUTION_MODE_COUNT) {
        return STATUS_BAD_ARGUMENT;
    }
    object->execution_mode = static_cast<execution_mode>(mode);
    return STATUS_OK;
}

benchmark_status benchmark_set_comment(benchmark* object, const char* comment) {
    if (comment == nullptr) {
        return STATUS_BAD_ARGUMENT;
    }
    try {
        // All work happens on a local copy. If allocating it throws, the object's comment has not
        // been touched, and the final move needs no new memory.
        std::string stored = comment;
        for (char& c : stored) {
            // Where char is signed, bytes of UTF-8 characters are negative: 0xC3 would compare as
            // -61, below 0x20, and be blanked. The cast keeps them.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                c = ' ';
            }
        }
        object->comment = std::move(stored);
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
}

benchmark_status benchmark_set_callback(benchmark* object, const progress_callback* callback) {
    // The struct is copied, so the caller's may go away, but whatever user_data points to must
    // live as long as the callback can be called.
    object->progress = *callback;
    return STATUS_OK;
}

benchmark_status benchmark_set_isa(benchmark* object, platform::isa_level level) {
    // The range is tested first, so isa_level_runs_here never sees a value outside the known
    // levels.
    if (level < 0 || level >= platform::isa_level_count() ||
        !platform::isa_level_runs_here(level)) {
        return STATUS_BAD_ARGUMENT;
    }
    object->environment.instances[VARIANT_OPTIMIZED] = &optimized_instance(level);
    return STATUS_OK;
}

double benchmark_clock_seconds() {
    // The cast comes before the division to keep the fraction: 1500 ms becomes 1.5 s, not 1.
    return static_cast<double>(platform::tick_milliseconds()) / 1000.0;
}

benchmark_status benchmark_set_deadline(benchmark* object, double deadline) {
    // isfinite turns away NaN and infinity; 0 passes and clears an earlier deadline.
    if (!(std::isfinite(deadline) && deadline >= 0.0)) {
        return STATUS_BAD_ARGUMENT;
    }
    object->deadline = deadline;
    return STATUS_OK;
}

benchmark_info* benchmark_get_info(benchmark* object, benchmark_info* info) {
    *info = object->info;
    // Filled in the caller's copy from the instance chosen now, so a level forced by
    // benchmark_set_isa shows up without updating the object's own info.
    info->optimized_isa = object->environment.instances[VARIANT_OPTIMIZED]->isa_level;
    return info;
}
