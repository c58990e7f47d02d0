#pragma once
// How much processor time a thread really got, and how much of the machine's processor time
// a hypervisor took for other guests: the two causes of a score that is too low because the
// benchmark did not have the processors it was timed on.

namespace platform {

// Seconds the calling thread has run on a processor (user and system time) since it started;
// a negative value when the system cannot tell. Linux: the thread's CPU-time clock
// (nanoseconds). Windows: the thread's cycle counter scaled to seconds, since its thread
// times advance only once per scheduler tick (about 16 ms).
double thread_cpu_seconds();

// Processor time, in seconds summed over every processor of the machine, that the
// hypervisor gave to other guests while this machine wanted to run ("steal"); a negative
// value where the system does not tell (Windows, a Linux without /proc/stat).
double stolen_processor_seconds();

// The steal field of the first line of /proc/stat ("cpu  user nice system idle iowait irq
// softirq steal ...", in clock ticks), in seconds; negative when the line has no such field.
double stolen_seconds_of_stat_line(const char* line, long ticks_per_second);

} // namespace platform
