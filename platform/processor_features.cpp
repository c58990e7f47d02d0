/*
 * Answers the architecture-neutral questions by forwarding them to the detail functions of the
 * architecture built in. A level is an index into that architecture's array of names, so finding a
 * name, parsing one and testing whether a level runs all reduce to comparing ints.
 */
#include "platform/processor_features.h"

namespace platform {

const char* architecture_name() {
    return detail::architecture_name();
}

int isa_level_count() {
    int count = 0;
    detail::isa_level_names(&count);
    return count;
}

const char* isa_level_name(isa_level level) {
    int count = 0;
    const char* const* names = detail::isa_level_names(&count);
    return level >= 0 && level < count ? names[level] : "unknown";
}

std::optional<isa_level> isa_level_from_name(std::string_view name) {
    int count = 0;
    const char* const* names = detail::isa_level_names(&count);
    for (int level = 0; level < count; ++level) {
        if (name == names[level]) {
            return level;
        }
    }
    return std::nullopt;
}

isa_level highest_runnable_isa_level() {
    // The processor does not change while the program runs; ask it once.
    static const isa_level highest = detail::detect_highest_isa_level();
    return highest;
}

bool isa_level_runs_here(isa_level level) {
    // A negative level fails the first test, so it never triggers the processor query.
    return level >= 0 && level <= highest_runnable_isa_level();
}

std::string processor_name() {
    return detail::read_processor_name();
}

} // namespace platform
