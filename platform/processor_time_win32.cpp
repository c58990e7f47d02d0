// Thread processor time on Windows. Windows tells no hypervisor steal to a guest program.

#include "platform/processor_time.h"

#include <windows.h>

namespace platform {

namespace {

// Cycles of the thread cycle counter per second. The counter runs at the processor's
// time-stamp rate, which is constant on every processor Windows 10 supports; it is measured
// once against the performance counter. The best of a few short tries is kept, since a try
// in which the thread lost the processor counts too few cycles.
double cycles_per_second() {
    static const double rate = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        double best = 0.0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            ULONG64 cycles_start = 0;
            ULONG64 cycles_end = 0;
            LARGE_INTEGER start;
            LARGE_INTEGER now;
            QueryThreadCycleTime(GetCurrentThread(), &cycles_start);
            QueryPerformanceCounter(&start);
            do {
                QueryPerformanceCounter(&now);
            } while (now.QuadPart - start.QuadPart < frequency.QuadPart / 500); // 2 ms
            QueryThreadCycleTime(GetCurrentThread(), &cycles_end);
            const double seconds = static_cast<double>(now.QuadPart - start.QuadPart) /
                                   static_cast<double>(frequency.QuadPart);
            const double measured = static_cast<double>(cycles_end - cycles_start) / seconds;
            if (measured > best) {
                best = measured;
            }
        }
        return best;
    }();
    return rate;
}

} // namespace

double thread_cpu_seconds() {
    ULONG64 cycles = 0;
    if (QueryThreadCycleTime(GetCurrentThread(), &cycles)) {
        const double rate = cycles_per_second();
        if (rate > 0.0) {
            return static_cast<double>(cycles) / rate;
        }
    }
    // No cycle counter (some emulators do not have one): the thread times, in 100 ns units.
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return -1.0;
    }
    const auto units = [](const FILETIME& time) {
        return (static_cast<ULONG64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(units(kernel) + units(user)) / 1e7;
}

double stolen_processor_seconds() {
    return -1.0;
}

} // namespace platform
