// The end-of-kernel accounting: counting repetitions and groups, putting back exactly the
// inputs of the kernel between groups, and recording time, operations and rate after the
// last group.

#include "tests/kernel_suite_instances.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Holds one kernel's data in three copies: space is what end_of_kernel works on, clean is the
// state a restore must bring back, and scribbled is the state just before the call. A test calls
// prepare first, then close_group, and compares space with scribbled when nothing may change, or
// with a mix of scribbled and clean when some inputs must return.
struct closing_fixture {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    suite_params params{0.5, 0.0};
    std::unique_ptr<kernel_space> clean = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_space> scribbled = std::make_unique<kernel_space>();

    // Fresh data for kernel k in pass p, as the set-up leaves it, with ir holding cells as
    // kernel 14 would have written them. clean keeps that state; scribbled is the same with
    // every working byte inverted (ir and the saved copies stay as they are), so any byte
    // that the step puts back differs from its scribbled value.
    void prepare(const suite_instance& instance, int pass, int kernel, int repetitions) {
        for (int i = 0; i <= 1000; ++i) {
            // 613 and 2047 share no factor, so the 1001 cells are all different and well
            // scattered: i = 0, 1 and 4 give 1, 614 and 407.
            space->ir[i] = 1 + (i * 613) % 2047; // 1 to 2047: rh[j - 1] and rh[j] exist
        }
        prepare_timing(timing.get(), pass, kernel);
        // Set after prepare_timing so that the test's own repetition count is the one in force.
        timing->group_repetitions = repetitions;
        instance.initialise_kernel_data(space.get(), timing.get(), kernel);
        *clean = *space;

        *scribbled = *space;
        auto* bytes = reinterpret_cast<unsigned char*>(scribbled.get());
        // Stops at x_saved, so this relies on kernel_space declaring its working data before that
        // field and the saved copies from there on. A working array declared later would not be
        // inverted, and a missing restore of it would go unnoticed.
        for (std::size_t i = 0; i < offsetof(kernel_space, x_saved); ++i) {
            bytes[i] = static_cast<unsigned char>(~bytes[i]);
        }
        // The loop inverted ir as well. It must be valid again because restoring kernel 14 uses
        // its values as indices into rh.
        std::memcpy(scribbled->ir, clean->ir, sizeof clean->ir);
        *space = *scribbled;
    }

    // The repetition that closes group number `group` (1-based) of `groups`.
    int close_group(const suite_instance& instance, int kernel, int group, int groups) {
        // Puts the counters one call short of the group's end. Closing group 1 of 3 with 5
        // repetitions sets group_count to 0 and repetition_count to 4, so the single call below
        // makes the fifth repetition.
        timing->group_counts[timing->pass_index][kernel] = groups;
        timing->group_count = group - 1;
        timing->repetition_count = timing->group_repetitions - 1;
        return instance.end_of_kernel(space.get(), timing.get(), &params, kernel);
    }
};

// The scribbled space with exactly the doubles that the closing of a non-final group of
// kernel k must put back taken from the clean space: what the closing must leave.
std::unique_ptr<kernel_space>
expected_after_restore(const kernel_space& s, const kernel_space& scribbled, int kernel, int n) {
    // Starting from the scribbled bytes means that whatever is not marked below must stay
    // scribbled, so a restore that reaches too far fails as surely as one that falls short.
    auto expected = std::make_unique<kernel_space>(scribbled);
    const auto* base = reinterpret_cast<const unsigned char*>(&s);
    auto* target = reinterpret_cast<unsigned char*>(expected.get());
    auto mark = [&](const void* first, std::size_t count) {
        // The distance of first from the start of the clean space is also its place in the target,
        // so first must point into s. The count is in doubles, hence the factor in the copy.
        const std::size_t start = static_cast<const unsigned char*>(first) - base;
        std::memcpy(target + start, base + start, count * sizeof(double));
    };
    // Covers rows 1 to 5 and columns 1 to n - 1. Row 0 and column 0 are left out and must stay
    // scribbled; with n = 101, each row has 100 doubles put back.
    auto mark_inner_block = [&](const double(*rows)[101]) {
        for (int row = 1; row <= 5; ++row) {
            mark(&rows[row][1], n - 1);
        }
    };
    // A kernel without a case here gets back only the two values marked after the switch.
    switch (kernel) {
    case 2:
    case 5:
        mark(s.x, n);
        break;
    case 4:
        // Just three single elements, at the same places whatever n is.
        mark(&s.x[5], 1);
        mark(&s.x[405], 1);
        mark(&s.x[805], 1);
        break;
    case 6:
        mark(s.w, n);
        break;
    case 10:
        for (int i = 0; i < n; ++i) {
            // Columns 4 to 12 of each row; the columns on either side stay scribbled.
            mark(&s.px[i][4], 9);
        }
        break;
    case 13:
        for (int i = 0; i < n; ++i) {
            mark(s.p[i], 4);
        }
        // The whole 64 by 64 table goes back in every pass, independent of n.
        mark(s.h, 64 * 64);
        break;
    case 14:
        for (int i = 0; i < n; ++i) {
            // Each particle touches two neighbouring cells: ir[1] = 614 marks rh[613] and rh[614].
            // Pairs that overlap do no harm, as both copies come from the same clean data.
            mark(&s.rh[s.ir[i] - 1], 2);
        }
        break;
    case 17:
        mark(s.vxne, n);
        break;
    case 18:
        mark_inner_block(s.zr);
        mark_inner_block(s.zu);
        mark_inner_block(s.zv);
        mark_inner_block(s.zz);
        break;
    case 21:
        for (int i = 0; i < n; ++i) {
            mark(s.px[i], 25);
        }
        break;
    case 23:
        mark_inner_block(s.za);
        break;
    default:
        break;
    }
    // Outside the switch because these two values go back for every kernel.
    mark(&s.scalars[scalar::stb5], 1);
    mark(&s.xx[0], 1);
    return expected;
}

// Checks the timing after a group that is not the last: the repetition count and both k16 counters
// are back at 0 for the next group, and no time, operations or rate has been recorded for this
// pass and kernel.
void expect_timing_untouched_by_restore(const kernel_timing& t, int pass, int kernel) {
    EXPECT_EQ(t.repetition_count, 0);
    EXPECT_EQ(t.k16_steps, 0);
    EXPECT_EQ(t.k16_far_steps, 0);
    EXPECT_EQ(t.run_times[pass][kernel], 0.0);
    EXPECT_EQ(t.flop_totals[pass][kernel], 0.0);
    EXPECT_EQ(t.pass_rates[pass][kernel], 0.0);
}

} // namespace

TEST(EndOfKernel, RepetitionsWithinAGroupOnlyCount) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        closing_fixture f;
        // With three repetitions per group, the two calls below stay one short of closing the
        // first group, so no restore is due and the data must match byte for byte.
        f.prepare(instance, 0, 2, 3);
        f.timing->group_counts[0][2] = 2;
        EXPECT_EQ(instance.end_of_kernel(f.space.get(), f.timing.get(), &f.params, 2), 0);
        EXPECT_EQ(f.timing->repetition_count, 1);
        instance.end_of_kernel(f.space.get(), f.timing.get(), &f.params, 2);
        EXPECT_EQ(f.timing->repetition_count, 2);
        EXPECT_EQ(f.timing->group_count, 0);
        EXPECT_EQ(0, std::memcmp(f.space.get(), f.scribbled.get(), sizeof(kernel_space)));
    }
}

// Closing a group that is not the last puts back exactly the kernel's table entry plus stb5
// and xx[0], and not one byte more.
TEST(EndOfKernel, RestoresExactlyTheKernelsInputsBetweenGroups) {
    for (const suite_instance& instance : suite_instances) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int kernel = 0; kernel <= 24; ++kernel) {
                SCOPED_TRACE(::testing::Message()
                             << instance.name << " pass " << pass << " kernel " << kernel);
                closing_fixture f;
                f.prepare(instance, pass, kernel, 5);
                // The k16 counters start above zero so that their reset shows. The start time must
                // survive instead, because the measured time spans all the groups.
                f.timing->k16_steps = 11;
                f.timing->k16_far_steps = 4;
                f.timing->start_time = 123.0;
                const int n = f.timing->loop_length;

                EXPECT_EQ(f.close_group(instance, kernel, 1, 3), 0);
                EXPECT_EQ(f.timing->group_count, 1);
                EXPECT_EQ(f.timing->start_time, 123.0);
                expect_timing_untouched_by_restore(*f.timing, pass, kernel);

                const std::unique_ptr<kernel_space> expected =
                    expected_after_restore(*f.clean, *f.scribbled, kernel, n);
                const auto* now = reinterpret_cast<const unsigned char*>(f.space.get());
                const auto* wanted = reinterpret_cast<const unsigned char*>(expected.get());
                int wrong = 0;
                std::size_t first_wrong = 0;
                // The whole space is compared at once, and the loop over single bytes runs only
                // after a mismatch, to count the wrong bytes and find the first.
                if (std::memcmp(now, wanted, sizeof(kernel_space)) != 0) {
                    for (std::size_t i = 0; i < sizeof(kernel_space); ++i) {
                        // The increment is reached only for a differing byte, and its old value is
                        // 0 just once, so first_wrong keeps the lowest offset.
                        if (now[i] != wanted[i] && wrong++ == 0) {
                            first_wrong = i;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << "first wrong byte at offset " << first_wrong;
                // Compares with the saved copies in the space itself, which the scribbling left
                // alone.
                EXPECT_EQ(f.space->scalars[scalar::stb5], f.space->stb5_saved);
                EXPECT_EQ(f.space->xx[0], f.space->xx0_saved);

                // The second of three groups is not the last either.
                *f.space = *f.scribbled;
                // The space was scribbled afresh just before this call; otherwise the values
                // restored by the first closing would make the check pass by themselves.
                f.close_group(instance, kernel, 2, 3);
                EXPECT_EQ(f.timing->group_count, 2);
                EXPECT_EQ(f.space->xx[0], f.space->xx0_saved);
            }
        }
    }
}

TEST(EndOfKernel, AGroupCountOfOneNeverRestores) {
    for (const suite_instance& instance : suite_instances) {
        // Kernels with inputs of their own to restore, plus 16 for its step counters: the cases
        // where a needless restore would show.
        for (int kernel : {2, 4, 13, 14, 16, 18, 21, 23}) {
            SCOPED_TRACE(::testing::Message() << instance.name << " kernel " << kernel);
            closing_fixture f;
            f.prepare(instance, 1, kernel, 4);
            f.timing->k16_steps = 3;
            // The only group is also the last, so the data stays scribbled and the k16 counters
            // keep their value, which the operation count of kernel 16 is worked out from.
            f.close_group(instance, kernel, 1, 1);
            EXPECT_EQ(0, std::memcmp(f.space.get(), f.scribbled.get(), sizeof(kernel_space)));
            EXPECT_EQ(f.timing->repetition_count, 4) << "the kernel's loop must end";
            EXPECT_EQ(f.timing->group_count, 0);
            EXPECT_EQ(f.timing->k16_steps, 3);
        }
    }
}

// The calls a kernel run makes: R repetitions per group, G groups, restores after every
// group but the last, and the loop ends after exactly R × G calls.
TEST(EndOfKernel, AKernelRunRestoresAfterEveryGroupButTheLast) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        closing_fixture f;
        // Kernel 5 suits this test because x is among its restored inputs, so x[0] tells whether a
        // restore took place.
        f.prepare(instance, 0, 5, 3);
        *f.space = *f.clean;
        f.timing->group_counts[0][5] = 3;
        std::vector<int> restored_after;
        int calls = 0;
        do {
            // The values are spoiled before each call. If x[0] is no longer -1 afterwards, the
            // call restored it, and its number is noted.
            f.space->x[0] = -1.0; // what the kernel body would change
            f.space->scalars[scalar::stb5] = -1.0;
            instance.end_of_kernel(f.space.get(), f.timing.get(), &f.params, 5);
            ++calls;
            if (f.space->x[0] != -1.0) {
                EXPECT_EQ(f.space->x[0], f.clean->x[0]);
                EXPECT_EQ(f.space->scalars[scalar::stb5], f.clean->scalars[scalar::stb5]);
                restored_after.push_back(calls);
            }
        } while (f.timing->repetition_count < f.timing->group_repetitions && calls < 100);
        // Three repetitions in three groups make nine calls. The third and sixth close a group
        // with another to follow and so restore; the ninth records the result. The limit of 100 in
        // the loop only keeps a broken counter from running for ever.
        EXPECT_EQ(calls, 9);
        EXPECT_EQ(restored_after, (std::vector<int>{3, 6}));
        EXPECT_EQ(f.timing->group_count, 0);
        EXPECT_GT(f.timing->flop_totals[0][5], 0.0);
    }
}

namespace {

struct ops_case {
    int pass;
    int kernel;
    int repetitions;
    int groups;
    double expected_flop_totals;
};

} // namespace

TEST(EndOfKernel, FinalGroupRecordsOperationsTimeAndRate) {
    // Each expected total is operations per step × steps × repetitions × groups. For kernel 4 with
    // n = 1001, (1001 - 5) / 5 truncates to 199, plus 1 is 200, times 3 is 600. With n = 27 the
    // same sum gives 15, so 3 repetitions in 2 groups make 2 × 15 × 6 = 180.
    const ops_case cases[] = {
        {0, 4, 1, 1, 2.0 * 600},        // n = 1001: 3 × ((n - 5) / 5 + 1) = 600
        {1, 4, 1, 1, 2.0 * 60},         // n = 101
        {2, 4, 3, 2, 2.0 * 15 * 3 * 2}, // n = 27
        {0, 6, 1, 1, 2.0 * 64 * 31},    // truncates before it multiplies: not 64 × 63 / 2
        {0, 1, 7, 3, 5.0 * 1001 * 7 * 3}, {1, 2, 40, 1, 4.0 * 97 * 40},
        {2, 5, 2, 1, 2.0 * 26 * 2},       {0, 8, 10, 2, 36.0 * 198 * 10 * 2},
        {0, 15, 1, 1, 33.0 * 100 * 5},    {0, 11, 11, 1, 1.0 * 1000 * 11},
        {2, 18, 2, 1, 44.0 * 13 * 5 * 2}, {1, 21, 1, 4, 2.0 * 50 * 625 * 4},
        {1, 23, 5, 1, 11.0 * 99 * 5 * 5}, {2, 24, 23, 1, 1.0 * 26 * 23},
        {0, 7, 4, 1, 16.0 * 995 * 4},     {0, 0, 1000, 1, 0.0},
    };
    for (const suite_instance& instance : suite_instances) {
        for (const ops_case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << instance.name << " pass " << c.pass << " kernel " << c.kernel);
            closing_fixture f;
            f.prepare(instance, c.pass, c.kernel, c.repetitions);
            f.timing->timer_overhead = 0.001;
            // The timer's cost is charged once per call: 7 repetitions in 3 groups make 21 calls
            // and take 0.021 s off the measured time.
            const double call_cost = static_cast<double>(c.repetitions * c.groups) * 0.001;
            const double before = instance.suite_timer();
            // Moving the start back 50 s keeps the time well above zero after the deduction, which
            // is at most 1 s in these cases, so the rate has a sound divisor.
            f.timing->start_time = before - 50.0;
            f.close_group(instance, c.kernel, c.groups, c.groups);
            const double after = instance.suite_timer();

            const kernel_timing& t = *f.timing;
            EXPECT_EQ(t.flop_totals[c.pass][c.kernel], c.expected_flop_totals);
            // The step reads the clock somewhere between before and after, so the recorded time
            // can only be held between two bounds, not compared exactly.
            EXPECT_GE(t.run_times[c.pass][c.kernel], before - t.start_time - call_cost);
            EXPECT_LE(t.run_times[c.pass][c.kernel], after - t.start_time - call_cost);
            // Millions of operations per second. The divisions are written in the order that gives
            // the same rounding, since the comparison is exact.
            EXPECT_EQ(t.pass_rates[c.pass][c.kernel],
                      t.flop_totals[c.pass][c.kernel] / 1000000.0 / t.run_times[c.pass][c.kernel]);
            EXPECT_EQ(t.group_count, 0);
            EXPECT_EQ(t.repetition_count, c.repetitions);
            EXPECT_EQ(0, std::memcmp(f.space.get(), f.scribbled.get(), sizeof(kernel_space)));
        }
    }
}

TEST(EndOfKernel, KernelSixteenCountsItsOwnSteps) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        closing_fixture f;
        f.prepare(instance, 0, 16, 25);
        f.timing->k16_steps = 7;
        f.timing->k16_far_steps = 3;
        f.timing->start_time = instance.suite_timer() - 10.0;
        f.close_group(instance, 16, 4, 4);
        // The counters hold the steps of one group, so they are scaled by the groups and not by
        // the 25 repetitions: (14 + 30) × 4 = 176.
        EXPECT_EQ(f.timing->flop_totals[0][16], (2.0 * 7 + 10.0 * 3) * 4);

        // No counted step: no operations and a rate of 0.
        f.timing->k16_steps = 0;
        f.timing->k16_far_steps = 0;
        // The start time still lies 10 s back, so the time is positive and the rate of 0 comes
        // from the missing operations alone.
        f.close_group(instance, 16, 2, 2);
        EXPECT_EQ(f.timing->flop_totals[0][16], 0.0);
        EXPECT_EQ(f.timing->pass_rates[0][16], 0.0);
    }
}

// Repetitions × groups and the operation counts leave the int range for long runs.
TEST(EndOfKernel, LargeCountsDoNotOverflow) {
    // The 100000 × 50000 = 5,000,000,000 calls exceed the int limit of 2,147,483,647, so the
    // product has to be formed in a wider type.
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        closing_fixture f;
        const int repetitions = 100000;
        const int groups = 50000;
        f.prepare(instance, 0, 21, repetitions); // n = 101, F = 2
        f.timing->timer_overhead = 1.0e-9;       // 5e9 calls: 5 s
        const double before = instance.suite_timer();
        // Starting 100 s back leaves about 95 s after the 5 s of timer cost, so time and rate stay
        // positive.
        f.timing->start_time = before - 100.0;
        f.close_group(instance, 21, groups, groups);
        const double after = instance.suite_timer();

        const kernel_timing& t = *f.timing;
        // 101 × 625 × 100000 = 6,312,500,000 steps per group, already too many for an int. The
        // full total of 6.3125e14 is below 2^53, so a double holds it exactly and EXPECT_EQ is
        // fitting.
        EXPECT_EQ(t.flop_totals[0][21], 2.0 * 6312500000.0 * groups);
        const double call_cost = 5000000000.0 * 1.0e-9;
        EXPECT_GE(t.run_times[0][21], before - t.start_time - call_cost);
        EXPECT_LE(t.run_times[0][21], after - t.start_time - call_cost);
        EXPECT_GT(t.pass_rates[0][21], 0.0);
    }
}
