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
    // The first line of /proc/stat sums every processor: "cpu  user nice system idle iowait
    // irq softirq steal ...", in clock ticks (USER_HZ).
    std::FILE* stat = std::fopen("/proc/stat", "r");
    if (stat == nullptr) {
        return -1.0;
    }
    unsigned long long fields[8] = {};
    const int read =
        std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &fields[0], &fields[1],
                    &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7]);
    std::fclose(stat);
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (read != 8 || ticks_per_second <= 0) {
        return -1.0;
    }
    return static_cast<double>(fields[7]) / static_cast<double>(ticks_per_second);
}

} // namespace platform
