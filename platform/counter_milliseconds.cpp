// The conversion of a high-resolution counter to the suite's millisecond clock, kept apart
// from the Windows clock that reads the counter so that it can be checked on every system.

#include "platform/platform.h"

namespace platform {

std::uint64_t counter_milliseconds(std::uint64_t count, std::uint64_t frequency) {
    // Whole seconds and the remainder apart: the remainder is below the frequency, so its
    // product with 1000 fits for any frequency below 18 PHz.
    return count / frequency * 1000u + count % frequency * 1000u / frequency;
}

} // namespace platform
