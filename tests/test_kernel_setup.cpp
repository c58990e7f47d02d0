// The per-kernel set-up: parameters from the tables, the progress report before the data is
// refilled, and the start stamp after it, only when no group is under way.

#include "tests/kernel_suite_instances.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Expected du1[0] after a set-up, whichever kernel and pass it was for. It is compared exactly, so
// a set-up that skips the refill or starts the data differently fails on this one element.
constexpr double first_generator_value = 0.099987502600975;
// Start time planted by the fixture and compared exactly, so finding it unchanged means that no
// stamp was written.
constexpr double not_stamped = -12345.0;

// Both records live on the heap and begin zero-filled. group_count is therefore 0, the state in
// which set-up takes a start stamp; a test that wants a group under way raises it after
// construction.
struct setup_fixture {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();

    // A state the set-up must overwrite: stale data, a stale repetition count, no stamp.
    setup_fixture(int pass, int multiplier) {
        timing->pass_index = pass;
        timing->repetition_multiplier = multiplier;
        // Nonzero on purpose: the later check for 0 would prove nothing on a freshly zeroed field.
        timing->repetition_count = 99;
        timing->start_time = not_stamped;
        space->du1[0] = -1.0;
    }
};

// What the hook saw when it was called.
struct hook_record {
    // Both pointers must be set before the hook is passed on, because record_progress reads
    // through them. The -1 values match no kernel or pass, so a hook that was not called cannot
    // look like a correct report.
    const kernel_space* space = nullptr;
    const kernel_timing* timing = nullptr;
    int calls = 0;
    int kernel = -1;
    int pass = -1;
    double du1_at_call = 0.0;
    double start_time_at_call = 0.0;
};

// Copies du1[0] and the start time by value at the moment of the call, since set-up overwrites
// both afterwards and a later look would show the new state.
void record_progress(void* user_data, int kernel, int pass) {
    auto* record = static_cast<hook_record*>(user_data);
    ++record->calls;
    record->kernel = kernel;
    record->pass = pass;
    record->du1_at_call = record->space->du1[0];
    record->start_time_at_call = record->timing->start_time;
}

struct setup_case {
    int pass;
    int kernel;
    int multiplier;
    int loop_length;
    int k16_loop_length;
    double flops;
    int group_repetitions;
};

} // namespace

TEST(SetupKernel, TakesItsParametersFromTheTables) {
    // k16_loop_length follows the pass alone (75, 40, 15), whichever kernel is set up.
    // group_repetitions is proportional to the multiplier: kernel 6 in pass 2 gives 1600 · 21 =
    // 33600, kernel 12 gives 32 · 48 = 1536.
    const setup_case cases[] = {
        {1, 16, 1, 40, 40, 10.0, 27},    {1, 1, 1, 101, 40, 5.0, 40},
        {2, 6, 1600, 8, 15, 2.0, 33600}, {0, 15, 7, 101, 75, 33.0, 7}, // lpass 1 in every pass
        {2, 21, 9, 20, 15, 2.0, 9},                                    // likewise
        {0, 7, 200, 995, 75, 16.0, 800}, {0, 24, 200, 1001, 75, 1.0, 1000},
        {2, 12, 32, 26, 15, 1.0, 1536},
    };
    for (const suite_instance& instance : suite_instances) {
        for (const setup_case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << instance.name << " pass " << c.pass << " kernel " << c.kernel);
            setup_fixture f(c.pass, c.multiplier);
            EXPECT_EQ(instance.setup_kernel(f.space.get(), f.timing.get(), c.kernel, nullptr), 0);
            EXPECT_EQ(f.timing->loop_length, c.loop_length);
            EXPECT_EQ(f.timing->k16_loop_length, c.k16_loop_length);
            EXPECT_EQ(f.timing->flops_per_iteration, c.flops);
            EXPECT_EQ(f.timing->group_repetitions, c.group_repetitions);
            EXPECT_EQ(f.timing->repetition_count, 0);
            EXPECT_EQ(f.space->du1[0], first_generator_value);
        }
    }
}

TEST(SetupKernel, ReportsProgressBeforeRefillingAndStampsAfter) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        setup_fixture f(2, 4);
        hook_record record;
        record.space = f.space.get();
        record.timing = f.timing.get();
        const kernel_progress_hook hook{&record, record_progress};

        // The stamp is bracketed by two readings of the same instance's timer. The bounds below
        // include equality because the clock may not advance between readings.
        const double before = instance.suite_timer();
        instance.setup_kernel(f.space.get(), f.timing.get(), 17, &hook);
        const double after = instance.suite_timer();

        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.kernel, 17);
        EXPECT_EQ(record.pass, 2);
        EXPECT_EQ(record.du1_at_call, -1.0) << "data refilled before the report";
        EXPECT_EQ(record.start_time_at_call, not_stamped) << "start stamped before the report";
        EXPECT_EQ(f.space->du1[0], first_generator_value);
        EXPECT_GE(f.timing->start_time, before);
        EXPECT_LE(f.timing->start_time, after);
    }
}

TEST(SetupKernel, WithoutAHookStillRefillsAndStamps) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        // There are two ways to have no hook: a null pointer, and a hook object whose function is
        // null. Set-up must test for both before calling.
        const kernel_progress_hook no_function{nullptr, nullptr};
        const kernel_progress_hook* hooks[] = {nullptr, &no_function};
        for (const kernel_progress_hook* hook : hooks) {
            setup_fixture f(0, 1);
            const double before = instance.suite_timer();
            instance.setup_kernel(f.space.get(), f.timing.get(), 3, hook);
            const double after = instance.suite_timer();
            EXPECT_EQ(f.space->du1[0], first_generator_value);
            EXPECT_GE(f.timing->start_time, before);
            EXPECT_LE(f.timing->start_time, after);
        }
    }
}

TEST(SetupKernel, KeepsTheStartTimeWhileAGroupIsUnderWay) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        setup_fixture f(1, 2);
        // A nonzero count marks a group under way. Set-up must then leave both the stamp and the
        // count alone, yet still refill the data.
        f.timing->group_count = 1;
        instance.setup_kernel(f.space.get(), f.timing.get(), 9, nullptr);
        EXPECT_EQ(f.timing->start_time, not_stamped);
        EXPECT_EQ(f.timing->group_count, 1);
        EXPECT_EQ(f.space->du1[0], first_generator_value);
    }
}
