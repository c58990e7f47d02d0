#pragma once
// The records of one suite run: the data space the kernels work on, the bookkeeping of the
// run, and what a worker thread hands in and gets back. Both compiled instances of the suite
// share these declarations, so they share one layout.

#include "records/result_block.h"
#include "records/suite_shape.h"

#include <cstddef>
#include <cstdint>

// Tables indexed by kernel number keep slot 0 for the driver's own measurement.
constexpr int KERNEL_SLOT_COUNT = KERNEL_COUNT + 1;

// Called by the suite once for each kernel (1 to 24) of each pass (0 to 2) of a timed run.
struct kernel_progress_hook {
    void* user_data;
    void (*function)(void* user_data, int kernel, int pass);
};

// What one worker thread is given and fills.
struct worker_context {
    result_block result; // the suite fills only rates: the mean of the passes' rates
    // Each pass's own rate of every kernel, from which that mean is made: how far the passes
    // of one run agree.
    double pass_rates[PASS_COUNT][KERNEL_COUNT];
    double time_per_kernel;
    // Seconds on the suite's clock after which the suite stops at its next kernel run; 0: none.
    double deadline;
    // Kernels (bit k - 1 for kernel k) that could not be timed cleanly in some pass.
    std::uint32_t unclean_kernels;
    kernel_progress_hook progress_hook; // set in the first worker of a job only
};

// The data space of one suite run: one contiguous record whose members follow each other
// without gaps; multi-dimensional arrays have the last index varying fastest.
struct kernel_space {
    double u[1001], v[1001], w[1001], x[1001], y[1001];
    double z[1024]; // kernel 1 reads up to z[n + 10]; the tail stays zero
    double g[1001];
    double du1[101], du2[101], du3[101];
    double grd[1001], dex[1001], xi[1001], ex[1001], ex1[1001], dex1[1001];
    double vx[1001], xx[1001], rx[1001];
    double rh[2048];
    double vsp[101], vstp[101], vxne[101], vxnd[101], ve3[101], vlr[101], vlin[101];
    double b5[101];
    double plan[300], d[300];
    double sa[101], sb[101];

    double p[512][4];
    double px[101][25], cx[101][25];
    double vy[25][101];
    double vh[7][101], vf[7][101], vg[7][101], vs[7][101];
    double za[7][101], zp[7][101], zq[7][101], zr[7][101], zm[7][101], zb[7][101];
    double zu[7][101], zv[7][101], zz[7][101];
    double b[64][64], c[64][64], h[64][64];
    double u1[2][101][5], u2[2][101][5], u3[2][101][5];

    double scalars[40]; // named positions: see namespace scalar below; element 0 unused

    int e[96], f[96];
    int ix[1001]; // 1-based grid positions
    int ir[1001]; // 1-based cell numbers written by kernel 14
    int zone[300];

    // Copies taken at the end of every initialisation, put back between groups.
    double x_saved[1001];
    double w_saved[1001];
    double px_saved[101][25];
    double p_saved[512][4];
    double h_saved[64][64];
    double rh_saved[2048];
    double vxne_saved[101];
    double zr_saved[7][101], zu_saved[7][101], zv_saved[7][101], zz_saved[7][101];
    double za_saved[7][101];
    double stb5_saved;
    double xx0_saved;
};

// Positions of the named scalars in kernel_space::scalars. The positions not named here
// (10, 11, 13, 14, 23, 24, 25, 29, 31, 33, 37, 38) are filled but read by no kernel.
namespace scalar {
constexpr int a11 = 1, a12 = 2, a13 = 3, a21 = 4, a22 = 5, a23 = 6, a31 = 7, a32 = 8, a33 = 9;
constexpr int c0 = 12, dk = 15;
constexpr int dm22 = 16, dm23 = 17, dm24 = 18, dm25 = 19, dm26 = 20, dm27 = 21, dm28 = 22;
constexpr int expmax = 26, flx = 27, q = 28, r = 30, s = 32, sig = 34, stb5 = 35, t = 36;
constexpr int xnm = 39;
} // namespace scalar

// The layout is part of the suite's contract: 20000 one-dimensional doubles, 34132 in the
// multi-dimensional arrays, the 40 scalars, 2494 ints and 16357 saved doubles.
static_assert(sizeof(kernel_space) ==
              (20000 + 34132 + 40 + 16357) * sizeof(double) + 2494 * sizeof(int));
static_assert(offsetof(kernel_space, u) == 0);
static_assert(offsetof(kernel_space, p) == 20000 * sizeof(double));
static_assert(offsetof(kernel_space, scalars) == (20000 + 34132) * sizeof(double));
static_assert(offsetof(kernel_space, e) == (20000 + 34132 + 40) * sizeof(double));
static_assert(offsetof(kernel_space, x_saved) ==
              (20000 + 34132 + 40) * sizeof(double) + 2494 * sizeof(int));
static_assert(offsetof(kernel_space, xx0_saved) == sizeof(kernel_space) - sizeof(double));

// Bookkeeping of one suite run. The [pass][kernel] arrays give kernel slot 0 to the driver's
// overhead measurement.
struct kernel_timing {
    int loop_length;
    int group_repetitions;
    int repetition_multiplier;
    double flops_per_iteration;
    double run_times[PASS_COUNT][KERNEL_SLOT_COUNT];
    double pass_rates[PASS_COUNT][KERNEL_SLOT_COUNT];
    double flop_totals[PASS_COUNT][KERNEL_SLOT_COUNT];
    double timer_overhead;
    int repetition_count;
    int group_count;
    int calibration_tries;
    int group_counts[PASS_COUNT][KERNEL_SLOT_COUNT];
    int k16_steps;
    int k16_far_steps;
    int k16_zone_set;
    int k16_zone_entry;
    int pass_index;
    int k16_loop_length;
    int k24_min_index;
    double start_time;
    // Whether the last reading of a kernel kept its end-of-kernel cost, which would have taken
    // more than LARGEST_CORRECTION_SHARE of it.
    bool uncorrected_readings[PASS_COUNT][KERNEL_SLOT_COUNT];
    // Kernels (bit k - 1) that could not be timed cleanly in some pass.
    std::uint32_t unclean_kernels;
    bool stopped; // the deadline passed: the measurement ends at once
    // Each pass's rates as measured, before pass 0's row becomes the mean of the three.
    double measured_rates[PASS_COUNT][KERNEL_SLOT_COUNT];
};

struct suite_params {
    double time_per_kernel;
    // Seconds on the suite's clock: the measurement stops before the next kernel run once it
    // has passed. 0: none, and the clock is read no more often than without one.
    double deadline;
};
