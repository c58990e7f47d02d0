#pragma once
// The small operating-system layer: processor count, a millisecond tick clock and worker
// threads. One implementation per operating system lives beside this header; nothing outside
// platform/ depends on which one is built.

#include <cstdint>
#include <ctime>

namespace platform {

// Logical processors the program may use; at least 1.
int logical_processor_count();

// Milliseconds since an arbitrary fixed point, from a monotonic 64-bit tick counter.
std::uint64_t tick_milliseconds();

// The whole milliseconds in count ticks of a counter that advances frequency times a second
// (frequency above 0), rounded down, for every count: Windows' performance counter runs at
// 10 MHz or at the processor's clock, so count × 1000 would overflow long before the count.
std::uint64_t counter_milliseconds(std::uint64_t count, std::uint64_t frequency);

// Tests plant a clock of their own: tick_milliseconds then returns its readings instead of
// the system's, in every thread, until a null source puts the system's clock back.
using tick_source = std::uint64_t (*)();
void plant_tick_source(tick_source source);

namespace detail {
// The system's own tick counter, one implementation per operating system.
std::uint64_t system_tick_milliseconds();
} // namespace detail

// Converts a calendar time to local time; false when the conversion fails. Safe to call
// from any thread, unlike std::localtime.
bool local_time(std::time_t time, std::tm* local);
// The same in Coordinated Universal Time.
bool utc_time(std::time_t time, std::tm* utc);

// A started operating-system thread.
struct thread;
using thread_function = void (*)(void* argument);

// Starts function(argument) in a new thread; null when the thread cannot be created.
thread* start_thread(thread_function function, void* argument);
// Waits for the thread to end and releases it.
void join_thread(thread* started);

} // namespace platform
