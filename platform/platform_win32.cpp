// Windows implementation of the platform layer.

#include "platform/platform.h"

#include <windows.h>

#include <new>

namespace platform {

int logical_processor_count() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

// The performance counter advances far finer than a millisecond, unlike the tick count,
// which follows the scheduler's timer in steps of about 16 ms. Whole milliseconds since the
// counter's origin.
std::uint64_t detail::system_tick_milliseconds() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value); // never fails on Windows XP and later
        return static_cast<std::uint64_t>(value.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return counter_milliseconds(static_cast<std::uint64_t>(count.QuadPart), frequency);
}

bool local_time(std::time_t time, std::tm* local) {
    return localtime_s(local, &time) == 0;
}

bool utc_time(std::time_t time, std::tm* utc) {
    return gmtime_s(utc, &time) == 0;
}

struct thread {
    HANDLE handle;
    thread_function function;
    void* argument;
};

namespace {
DWORD WINAPI thread_trampoline(LPVOID record) {
    auto* started = static_cast<thread*>(record);
    started->function(started->argument);
    return 0;
}
} // namespace

thread* start_thread(thread_function function, void* argument) {
    auto* started = new (std::nothrow) thread{};
    if (started == nullptr) {
        return nullptr;
    }
    started->function = function;
    started->argument = argument;
    started->handle = CreateThread(nullptr, 0, thread_trampoline, started, 0, nullptr);
    if (started->handle == nullptr) {
        delete started;
        return nullptr;
    }
    return started;
}

void join_thread(thread* started) {
    if (started == nullptr) {
        return;
    }
    WaitForSingleObject(started->handle, INFINITE);
    CloseHandle(started->handle);
    delete started;
}

} // namespace platform
