// The hypervisor's steal in a line of Linux's /proc/stat; a plain text parser that every
// build compiles, so that its tests run everywhere.

#include "platform/processor_time.h"

#include <cstdio>
#include <cstring>

namespace platform {

double stolen_seconds_of_stat_line(const char* line, long ticks_per_second) {
    // "cpu0", "cpu1", ... are the single processors' lines.
    if (std::strncmp(line, "cpu ", 4) != 0) {
        return -1.0;
    }
    unsigned long long fields[8] = {};
    const int read =
        std::sscanf(line, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &fields[0], &fields[1],
                    &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7]);
    if (read != 8 || ticks_per_second <= 0) {
        return -1.0;
    }
    return static_cast<double>(fields[7]) / static_cast<double>(ticks_per_second);
}

} // namespace platform
