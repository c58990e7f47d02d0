// The tick clock every timing of the suite reads, and the place where a test plants its own.

#include "platform/platform.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<tick_source> planted_source{nullptr};
} // namespace

std::uint64_t tick_milliseconds() {
    const tick_source source = planted_source.load(std::memory_order_relaxed);
    return source != nullptr ? source() : detail::system_tick_milliseconds();
}

void plant_tick_source(tick_source source) {
    planted_source.store(source, std::memory_order_relaxed);
}

} // namespace platform
