// Thread processor time and hypervisor steal on Linux.

#include "platform/processor_time.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

double thread_cpu_seconds() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return -1.0;
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double stolen_processor_seconds() {
    std::FILE* stat = std::fopen("/proc/stat", "r");
    if (stat == nullptr) {
        return -1.0;
    }
    // The parser needs eight numbers. At 20 digits at most for 64 bits, they and their blanks take
    // under 200 characters, so a longer line that fgets cuts at 511 still holds them.
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    return read ? stolen_seconds_of_stat_line(line, sysconf(_SC_CLK_TCK)) : -1.0;
}

} // namespace platform
