// The accounting step called after every repetition of a kernel body. It lives in its own
// translation unit (and the kernel libraries are built without link-time optimisation) so
// that the kernel loops cannot see through it and merge or drop repetitions.
//
// Products of counts are formed in 64 bits: a long time per kernel makes repetitions ×
// groups, and the operation counts built on them, exceed the int range.

#include "kernels/suite_internal.h"

#include <cstdint>
#include <cstring>

namespace SUITE_NAMESPACE {

namespace {

void restore_range(double* target, const double* saved, int count) {
    if (count > 0) {
        std::memcpy(target, saved, static_cast<std::size_t>(count) * sizeof(double));
    }
}

// Rows 1 to 5, columns 1 to n - 1 of a [7][101] array.
void restore_inner_block(double (*target)[101], const double (*saved)[101], int n) {
    for (int row = 1; row <= 5; ++row) {
        restore_range(&target[row][1], &saved[row][1], n - 1);
    }
}

// Puts back what kernel k changes, so that every group starts from the same inputs.
void restore_kernel_inputs(kernel_space* s, int kernel, int n) {
    switch (kernel) {
    case 2:
    case 5:
        restore_range(s->x, s->x_saved, n);
        break;
    case 4:
        s->x[5] = s->x_saved[5];
        s->x[405] = s->x_saved[405];
        s->x[805] = s->x_saved[805];
        break;
    case 6:
        restore_range(s->w, s->w_saved, n);
        break;
    case 10:
        for (int i = 0; i < n; ++i) {
            restore_range(&s->px[i][4], &s->px_saved[i][4], 9);
        }
        break;
    case 13:
        restore_range(&s->p[0][0], &s->p_saved[0][0], 4 * n);
        std::memcpy(s->h, s->h_saved, sizeof s->h);
        break;
    case 14:
        // ir holds the 1-based cells kernel 14 wrote; each cell touched rh[j - 1] and rh[j].
        // A cell outside rh (only possible if kernel 14 never ran) is skipped rather than
        // written outside the array.
        for (int i = 0; i < n; ++i) {
            const int j = s->ir[i];
            if (j >= 1 && j <= 2047) {
                s->rh[j - 1] = s->rh_saved[j - 1];
                s->rh[j] = s->rh_saved[j];
            }
        }
        break;
    case 17:
        restore_range(s->vxne, s->vxne_saved, n);
        break;
    case 18:
        restore_inner_block(s->zr, s->zr_saved, n);
        restore_inner_block(s->zu, s->zu_saved, n);
        restore_inner_block(s->zv, s->zv_saved, n);
        restore_inner_block(s->zz, s->zz_saved, n);
        break;
    case 21:
        restore_range(&s->px[0][0], &s->px_saved[0][0], 25 * n);
        break;
    case 23:
        restore_inner_block(s->za, s->za_saved, n);
        break;
    default:
        break;
    }
}

// Floating-point operations of one group of R repetitions of kernel k with loop length n.
double group_operations(const kernel_timing* timing, int kernel) {
    const std::int64_t n = timing->loop_length;
    const std::int64_t r = timing->group_repetitions;
    const double flops = timing->flops_per_iteration;
    std::int64_t iterations = 0;
    switch (kernel) {
    case 1:
    case 3:
    case 7:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 17:
    case 19:
    case 20:
    case 22:
        iterations = n * r;
        break;
    case 2:
        iterations = (n - 4) * r;
        break;
    case 4:
        iterations = ((n - 5) / 5 + 1) * 3 * r;
        break;
    case 5:
    case 11:
    case 24:
        iterations = (n - 1) * r;
        break;
    case 6:
        iterations = n * ((n - 1) / 2) * r;
        break;
    case 8:
        iterations = (2 * n - 2) * r;
        break;
    case 15:
    case 18:
    case 23:
        iterations = (n - 1) * 5 * r;
        break;
    case 16: {
        // Kernel 16 counts its own work: the search path depends on the data.
        const std::int64_t steps = timing->k16_steps;
        const std::int64_t far_steps = timing->k16_far_steps;
        return static_cast<double>(2 * steps + 10 * far_steps);
    }
    case 21:
        iterations = n * 625 * r;
        break;
    default:
        return 0.0;
    }
    return flops * static_cast<double>(iterations);
}

// The end of a group: restore between groups, record time, operations and rate after the
// last one. Kept out of line so that the per-repetition path stays one increment and one
// comparison.
[[gnu::noinline]] int close_group(kernel_space* space, kernel_timing* timing, int kernel) {
    const int pass = timing->pass_index;
    timing->group_count = timing->group_count + 1;
    const int groups = timing->group_counts[pass][kernel];

    if (timing->group_count != groups) {
        timing->repetition_count = 0;
        restore_kernel_inputs(space, kernel, timing->loop_length);
        timing->k16_steps = 0;
        timing->k16_far_steps = 0;
        space->scalars[scalar::stb5] = space->stb5_saved;
        space->xx[0] = space->xx0_saved;
        return 0;
    }

    const double ops = group_operations(timing, kernel);
    timing->group_count = 0;

    const double now = suite_timer();
    const std::int64_t calls = static_cast<std::int64_t>(timing->group_repetitions) * groups;
    const double elapsed = now - timing->start_time;
    const double call_cost = static_cast<double>(calls) * timing->timer_overhead;
    // A correction that would take most of the reading comes from a cost measured while other
    // programs held the processor: the reading is kept as the clock gave it.
    const bool uncorrected = elapsed > 0.0 && call_cost > elapsed * LARGEST_CORRECTION_SHARE;
    timing->uncorrected_readings[pass][kernel] = uncorrected;
    timing->run_times[pass][kernel] = uncorrected ? elapsed : elapsed - call_cost;

    timing->flop_totals[pass][kernel] = ops * static_cast<double>(groups);
    const double mega_flops = timing->flop_totals[pass][kernel] / 1000000.0;
    timing->pass_rates[pass][kernel] = mega_flops / timing->run_times[pass][kernel];
    // repetition_count stays at group_repetitions, which ends the kernel's loop.
    return 0;
}

} // namespace

int end_of_kernel(kernel_space* space, kernel_timing* timing, suite_params* /*params*/,
                  int kernel) {
    timing->repetition_count = timing->repetition_count + 1;
    if (timing->repetition_count < timing->group_repetitions) {
        return 0;
    }
    return close_group(space, timing, kernel);
}

} // namespace SUITE_NAMESPACE
