// Linux implementation of the platform layer.

#include "platform/platform.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <new>

namespace platform {

int logical_processor_count() {
    // The processors this process may run on, which a container or taskset may limit.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The call fails if the kernel's processor mask does not fit into cpu_set_t; the count of
    // online processors then serves instead.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int count = CPU_COUNT(&allowed);
        if (count > 0) {
            return count;
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::uint64_t detail::system_tick_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345678901 ns give 2345; the remainder is dropped.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

bool local_time(std::time_t time, std::tm* local) {
    return localtime_r(&time, local) != nullptr;
}

bool utc_time(std::time_t time, std::tm* utc) {
    return gmtime_r(&time, utc) != nullptr;
}

// Carries the function and its argument into the new thread, and the handle to join_thread.
struct thread {
    pthread_t handle;
    thread_function function;
    void* argument;
};

namespace {
void* thread_trampoline(void* record) {
    // Must not read handle, which pthread_create may not have stored yet.
    auto* started = static_cast<thread*>(record);
    started->function(started->argument);
    return nullptr;
}
} // namespace

thread* start_thread(thread_function function, void* argument) {
    auto* started = new (std::nothrow) thread{};
    if (started == nullptr) {
        return nullptr;
    }
    // Filled in before pthread_create, because the new thread may read them at once.
    started->function = function;
    started->argument = argument;
    if (pthread_create(&started->handle, nullptr, thread_trampoline, started) != 0) {
        delete started;
        return nullptr;
    }
    return started;
}

// Call it once for each started thread. The record is deleted only after the join, as the thread
// reads from it.
void join_thread(thread* started) {
    if (started == nullptr) {
        return;
    }
    pthread_join(started->handle, nullptr);
    delete started;
}

} // namespace platform
