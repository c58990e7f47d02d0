#pragma once
// The kernel suite: the records of one suite run and the functions of its two compiled
// instances. The suite's sources are compiled twice, once optimized and once not; each
// instance defines its functions inside its own namespace (suite_optimized or
// suite_unoptimized) and one entry, run_suite_optimized or run_suite_unoptimized.
// The records are declared once, here, so both instances share one layout.

#include "benchmark/result_block.h"

#include <cstddef>
#include <cstdint>

// Called by the suite once for each kernel (1 to 24) of each pass (0 to 2) of a timed run.
struct kernel_progress_hook {
    void* user_data;
    void (*function)(void* user_data, int kernel, int pass);
};

// What one worker thread is given and fills.
struct worker_context {
    result_block result; // the suite fills only rates
    double time_per_kernel;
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

// Bookkeeping of one suite run. [3][25] arrays are indexed [pass][kernel]; kernel slot 0
// belongs to the driver's overhead measurement.
struct kernel_timing {
    int loop_length;
    int group_repetitions;
    int repetition_multiplier;
    double flops_per_iteration;
    double run_times[3][25];
    double pass_rates[3][25];
    double flop_totals[3][25];
    double timer_overhead;
    int repetition_count;
    int group_count;
    int calibration_tries;
    int group_counts[3][25];
    int k16_steps;
    int k16_far_steps;
    int k16_zone_set;
    int k16_zone_entry;
    int pass_index;
    int k16_loop_length;
    int k24_min_index;
    double start_time;
};

struct suite_params {
    double time_per_kernel;
};

// The tables and functions of one instance. Both instances declare the same set; every
// name that the suite's sources define lives in the instance's namespace, so the two
// compilations link into one program. The tables: loop lengths and base repetition counts
// ([pass][kernel], kernel 0 unused) and operations per inner iteration of every kernel.
// calibrated_group_count and run_suite_passes are the driver's steps below its entry: the
// groups of a timed kernel run, and the whole measurement on records the caller provides.
#define MORVANIC_DECLARE_SUITE_INSTANCE(instance)                                                  \
    namespace instance {                                                                           \
    extern const int nloops[3][25];                                                                \
    extern const int lpass[3][25];                                                                 \
    extern const double number_flops[25];                                                          \
    double suite_timer();                                                                          \
    void invoke_progress_hook(const kernel_progress_hook* hook, int kernel, int pass);             \
    int setup_kernel(kernel_space* space, kernel_timing* timing, int kernel,                       \
                     const kernel_progress_hook* hook);                                            \
    void initialise_kernel_data(kernel_space* space, kernel_timing* timing, int kernel);           \
    void fill_random_indices(kernel_space* space, kernel_timing* timing);                          \
    int end_of_kernel(kernel_space* space, kernel_timing* timing, suite_params* params,            \
                      int kernel);                                                                 \
    void run_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,             \
                     const kernel_progress_hook* hook);                                            \
    int calibrated_group_count(double time_per_kernel, double run_time, int group_count,           \
                               double ratio);                                                      \
    void run_suite_passes(kernel_space* space, kernel_timing* timing, suite_params* params,        \
                          const kernel_progress_hook* hook);                                       \
    }

MORVANIC_DECLARE_SUITE_INSTANCE(suite_optimized)
MORVANIC_DECLARE_SUITE_INSTANCE(suite_unoptimized)

// Entries of the two instances: run all three passes of the suite in the calling thread and
// leave the 24 averaged rates in context->result.rates. 0 on success, nonzero when the
// suite's records could not be allocated (the rates are then left untouched).
int run_suite_optimized(worker_context* context);
int run_suite_unoptimized(worker_context* context);
