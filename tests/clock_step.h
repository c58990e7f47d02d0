#pragma once
// How coarse the suite's clock is on this machine.

#include "platform/platform.h"

#include <cstdint>

// The largest step of the platform's millisecond clock over a few ticks: 1 on Linux, about
// 16 where the tick count follows the scheduler's timer (Windows, Wine). Very short kernel
// runs only give meaningful rates on a fine clock.
inline std::uint64_t clock_step_milliseconds() {
    std::uint64_t largest = 0;
    std::uint64_t last = platform::tick_milliseconds();
    for (int changes = 0; changes < 8;) {
        const std::uint64_t now = platform::tick_milliseconds();
        if (now != last) {
            if (changes > 0 && now - last > largest) { // the first step is only partly seen
                largest = now - last;
            }
            ++changes;
            last = now;
        }
    }
    return largest;
}
