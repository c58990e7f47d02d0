// Refilling the data space before every kernel run. The values come from one deterministic
// generator; every operation is written as its own statement so that each intermediate is
// rounded to double on its own and no compiler may reorder or fuse them. Both compiled
// instances therefore fill the space with the same bits.

#include "kernels/suite_internal.h"

#include <cstring>

namespace SUITE_NAMESPACE {

namespace {

// A slowly oscillating sequence near 0.09999: the level moves towards 1 by a small increment
// whose sign flips at every step.
struct value_generator {
    double increment;
    double level;

    void restart() {
        increment = 0.0012345;
        level = 1.0 + 0.0012345;
    }

    // Kept out of line on purpose. Inlined into the fills, two successive steps form a
    // multiply followed by an add whose increment flips sign, and GCC 12's SLP vectoriser
    // turns such pairs into vfmaddsub/vfmsubadd when AVX2 and FMA are available, despite
    // -ffp-contract=off: one rounding where two are due. The fill is not timed.
    [[gnu::noinline]] double next() {
        static const double offset = 1.1 * 0.0012345;
        static const double scale = 1.0 / 10.0;
        const double keep = 1.0 - increment;
        const double kept_level = keep * level;
        level = kept_level + increment;
        increment = -increment;
        const double shifted = level - offset;
        return shifted * scale;
    }
};

// Step 1: the one-dimensional arrays, element by element across the arrays.
void fill_one_dimensional(kernel_space* s, value_generator& gen) {
    for (int m = 0; m <= 2047; ++m) {
        if (m <= 100) {
            s->du1[m] = gen.next();
            s->du2[m] = gen.next();
            s->du3[m] = gen.next();
            s->vsp[m] = gen.next();
            s->vstp[m] = gen.next();
            s->vxne[m] = gen.next();
            s->vxnd[m] = gen.next();
            s->ve3[m] = gen.next();
            s->vlr[m] = gen.next();
            s->vlin[m] = gen.next();
            s->b5[m] = gen.next();
            s->sa[m] = gen.next();
            s->sb[m] = gen.next();
        }
        if (m <= 299) {
            s->plan[m] = gen.next();
            s->d[m] = gen.next();
        }
        if (m <= 1000) {
            s->u[m] = gen.next();
            s->v[m] = gen.next();
            s->w[m] = gen.next();
            s->x[m] = gen.next();
            s->y[m] = gen.next();
            s->g[m] = gen.next();
            s->grd[m] = gen.next();
            s->dex[m] = gen.next();
            s->xi[m] = gen.next();
            s->ex[m] = gen.next();
            s->ex1[m] = gen.next();
            s->dex1[m] = gen.next();
            s->vx[m] = gen.next();
            s->xx[m] = gen.next();
            s->rx[m] = gen.next();
            s->z[m] = gen.next();
        }
        s->rh[m] = gen.next();
    }
}

// Steps 2 to 4: the multi-dimensional arrays. The generator values of p are overwritten
// later by a ramp, but drawing them keeps the sequence of the following arrays.
void fill_multi_dimensional(kernel_space* s, value_generator& gen) {
    for (int i = 0; i <= 511; ++i) {
        for (int j = 0; j <= 3; ++j) {
            s->p[i][j] = gen.next();
        }
    }
    for (int i = 0; i <= 100; ++i) {
        for (int j = 0; j <= 24; ++j) {
            s->px[i][j] = gen.next();
            s->cx[i][j] = gen.next();
            s->vy[j][i] = gen.next();
        }
        for (int j = 0; j <= 6; ++j) {
            s->vh[j][i] = gen.next();
            s->vf[j][i] = gen.next();
            s->vg[j][i] = gen.next();
            s->vs[j][i] = gen.next();
            s->za[j][i] = gen.next();
            s->zp[j][i] = gen.next();
            s->zq[j][i] = gen.next();
            s->zr[j][i] = gen.next();
            s->zm[j][i] = gen.next();
            s->zb[j][i] = gen.next();
            s->zu[j][i] = gen.next();
            s->zv[j][i] = gen.next();
            s->zz[j][i] = gen.next();
        }
        for (int a = 0; a <= 1; ++a) {
            for (int l = 0; l <= 4; ++l) {
                s->u1[a][i][l] = gen.next();
                s->u2[a][i][l] = gen.next();
                s->u3[a][i][l] = gen.next();
            }
        }
    }
    // Down the columns of the square matrices.
    for (int i = 0; i <= 63; ++i) {
        for (int j = 0; j <= 63; ++j) {
            s->b[j][i] = gen.next();
            s->c[j][i] = gen.next();
            s->h[j][i] = gen.next();
        }
    }
}

// Step 6: p becomes a ramp of 1.0, 1.5, 2.0, ... running down the columns.
void fill_p_ramp(kernel_space* s) {
    double value = 1.0;
    for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= 511; ++i) {
            s->p[i][j] = value;
            value = value + 0.5;
        }
    }
}

// Step 10: a slowly growing sequence that replaces the generator values of d.
void fill_d_sequence(kernel_space* s) {
    s->d[0] = 1.01980486428764;
    for (int i = 1; i <= 299; ++i) {
        const double previous = s->d[i - 1];
        const double step = 0.0001 / previous;
        s->d[i] = previous + step;
    }
}

// Step 11: kernel 16's search tables, four copies of one run of n entries. The third copy
// starts with n instead of 2, which sends some searches down a different branch.
void fill_search_tables(kernel_space* s, int n) {
    const double scale = s->d[n - 1];
    for (int copy = 0; copy <= 3; ++copy) {
        for (int i = 1; i <= n; ++i) {
            const double position = static_cast<double>(i);
            const double next_position = position + 1.0;
            const double ratio = next_position / position;
            s->plan[copy * n + i - 1] = scale * ratio;
            s->zone[copy * n + i - 1] = 2 * i;
        }
    }
    s->zone[2 * n] = n;
}

// Step 12: the adjustments that belong to single kernels.
void adjust_for_kernel(kernel_space* s, kernel_timing* timing, int kernel) {
    const int n = timing->loop_length;
    double* const sc = s->scalars;
    if (kernel == 16) {
        sc[scalar::r] = s->d[n - 1];
        sc[scalar::s] = s->d[n - 2];
        sc[scalar::t] = s->d[n - 3];
        timing->k16_steps = 0;
        timing->k16_far_steps = 0;
    }
    sc[scalar::expmax] = 20.0;
    if (kernel == 22) {
        const double limit = 0.99 * sc[scalar::expmax];
        s->u[n - 1] = limit * s->v[n - 1];
    }
    if (kernel == 24) {
        s->x[n / 2] = -1.0e10;
    }
}

// Step 13: the copies from which the end-of-kernel step puts inputs back between groups.
void take_saved_copies(kernel_space* s) {
    std::memcpy(s->x_saved, s->x, sizeof s->x_saved);
    std::memcpy(s->w_saved, s->w, sizeof s->w_saved);
    std::memcpy(s->px_saved, s->px, sizeof s->px_saved);
    std::memcpy(s->p_saved, s->p, sizeof s->p_saved);
    std::memcpy(s->h_saved, s->h, sizeof s->h_saved);
    std::memcpy(s->rh_saved, s->rh, sizeof s->rh_saved);
    std::memcpy(s->vxne_saved, s->vxne, sizeof s->vxne_saved);
    std::memcpy(s->zr_saved, s->zr, sizeof s->zr_saved);
    std::memcpy(s->zu_saved, s->zu, sizeof s->zu_saved);
    std::memcpy(s->zv_saved, s->zv, sizeof s->zv_saved);
    std::memcpy(s->zz_saved, s->zz, sizeof s->zz_saved);
    std::memcpy(s->za_saved, s->za, sizeof s->za_saved);
    s->stb5_saved = s->scalars[scalar::stb5];
    s->xx0_saved = s->xx[0];
}

} // namespace

// The Park-Miller minimal standard generator in double precision, mapped onto the 1-based
// positions 1 to 1000. Every intermediate is an exact integer, so the result is exact.
void fill_random_indices(kernel_space* space, kernel_timing* timing) {
    static const int seed[3] = {256, 12491249, 1499352848};
    const double multiplier = 16807.0;
    const double modulus = 2147483647.0;
    const double span = 1000.0;
    double x = static_cast<double>(seed[timing->pass_index]);
    for (int i = 0; i <= 1000; ++i) {
        const double product = x * multiplier;
        const double quotient = static_cast<double>(static_cast<int>(product / modulus));
        const double multiple = quotient * modulus;
        x = product - multiple;
        const double scaled = x * span;
        space->ix[i] = 1 + static_cast<int>(scaled / modulus);
    }
}

void initialise_kernel_data(kernel_space* space, kernel_timing* timing, int kernel) {
    value_generator gen{};

    gen.restart();
    fill_one_dimensional(space, gen);

    gen.restart();
    fill_multi_dimensional(space, gen);

    gen.restart();
    for (int i = 1; i <= 39; ++i) {
        space->scalars[i] = gen.next();
    }

    fill_p_ramp(space);

    for (int i = 0; i <= 95; ++i) {
        space->e[i] = 1;
        space->f[i] = 1;
    }

    fill_random_indices(space, timing);

    for (int i = 0; i <= 1000; ++i) {
        space->dex[i] = -100.0 * space->dex[i];
        space->grd[i] = static_cast<double>(space->ix[i]);
    }

    space->scalars[scalar::flx] = 0.001;
    fill_d_sequence(space);
    fill_search_tables(space, timing->k16_loop_length);
    adjust_for_kernel(space, timing, kernel);
    take_saved_copies(space);
}

} // namespace SUITE_NAMESPACE
