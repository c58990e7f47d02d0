// The platform layer: processor count, the tick clock and its counter
// conversion.

#include "platform/platform.h"
#include "platform/processor_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

// Checks the platform layer in two ways. The processor count, the tick clock, the thread calls and
// the thread's processor time are tried on the running machine, so those tests ask only for
// bounds, order or a visible effect. The counter conversion and the parsing of the steal line take
// all their input as arguments, so tables of exact results cover them. The tests share no state
// and can run in any order.
TEST(Platform, ProcessorCountIsAtLeastOne) {
    EXPECT_GE(platform::logical_processor_count(), 1);
}

TEST(Platform, TickClockNeverRunsBackwards) {
    std::uint64_t first = platform::tick_milliseconds();
    std::uint64_t second = platform::tick_milliseconds();
    EXPECT_LE(first, second);
}

// Multiplying first would overflow 64 bits for counts above about 1.8 × 10^16, so the top counts
// catch a conversion that does so. For 17,999,999,999 at 3 GHz, 5 whole seconds give 5000 and the
// remainder 2,999,999,999 gives 999, together 5999.
TEST(Platform, CounterMillisecondsAreExactUpToTheTopOfTheCount) {
    // Expected values are count × 1000 / frequency in exact arithmetic, rounded down.
    constexpr std::uint64_t top = UINT64_MAX;
    const struct {
        const char* name;
        std::uint64_t count;
        std::uint64_t frequency;
        std::uint64_t milliseconds;
    } cases[] = {
        {"10 MHz, zero", 0, 10'000'000, 0},
        {"10 MHz, one tick short of a millisecond", 9'999, 10'000'000, 0},
        {"10 MHz, one millisecond", 10'000, 10'000'000, 1},
        {"10 MHz, past 2^63", 9'223'372'036'864'775'807u, 10'000'000, 922'337'203'686'477},
        {"10 MHz, the top count", top, 10'000'000, 1'844'674'407'370'955},
        {"3 GHz, one tick short of a millisecond", 2'999'999, 3'000'000'000u, 0},
        {"3 GHz, seconds and a remainder", 17'999'999'999u, 3'000'000'000u, 5'999},
        {"3 GHz, the top count", top, 3'000'000'000u, 6'148'914'691'236},
        {"3 GHz, one below the top", top - 1, 3'000'000'000u, 6'148'914'691'236},
        {"ACPI timer, the top count", top, 3'579'545, 5'153'376'776'576'227},
        {"1 kHz: the count itself", top, 1'000, top},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::counter_milliseconds(c.count, c.frequency), c.milliseconds) << c.name;
    }
}

TEST(Platform, ThreadRunsItsFunctionBeforeJoinReturns) {
    int value = 0;
    platform::thread* started =
        platform::start_thread([](void* argument) { *static_cast<int*>(argument) = 42; }, &value);
    ASSERT_NE(started, nullptr);
    // The thread writes through a pointer to this test's local variable, so the join must come
    // before the value is read and before the test returns.
    platform::join_thread(started);
    EXPECT_EQ(value, 42);
}

// 250 ticks at 100 per second make 2.5 s. A line with seven fields gives -1, which keeps "not
// told" apart from a true zero. The cpu0 line does have an eighth field, so only its label rules
// it out.
TEST(ProcessorTime, StealIsTheEighthFieldOfTheMachineLineInClockTicks) {
    const struct {
        const char* name;
        const char* line;
        long ticks_per_second;
        double seconds; // negative: not told
    } cases[] = {
        {"a guest whose hypervisor took 250 ticks",
         "cpu  10132153 290696 3084719 46828483 16683 0 25195 250 0 0\n", 100, 2.5},
        {"no steal", "cpu  4705 356 584 3699 23 23 0 0 0 0\n", 100, 0.0},
        {"a kernel too old to count steal", "cpu  4705 356 584 3699 23 23 0\n", 100, -1.0},
        {"a processor's own line is not the machine's", "cpu0 4705 356 584 3699 23 23 0 9\n", 100,
         -1.0},
        {"no clock rate", "cpu  1 2 3 4 5 6 7 8\n", 0, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::stolen_seconds_of_stat_line(c.line, c.ticks_per_second), c.seconds)
            << c.name;
    }
}

TEST(ProcessorTime, AThreadsProcessorTimeAdvancesWhileItComputes) {
    const double before = platform::thread_cpu_seconds();
    ASSERT_GE(before, 0.0);
    // Work until the thread's own clock moves (it advances in steps on some systems).
    volatile double sink = 1.0;
    double after = before;
    // The bound turns a clock that never moves into a failed test instead of an endless loop, and
    // it still fits a 32-bit long.
    for (long i = 0; i < 2000000000L && after == before; ++i) {
        sink = sink * 0.999999 + 0.000001;
        if (i % 100000 == 0) {
            after = platform::thread_cpu_seconds();
        }
    }
    EXPECT_GT(after, before);
}
