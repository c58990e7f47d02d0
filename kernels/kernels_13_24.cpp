// Kernels 13 to 24: particle in cell to first minimum.
//
// The same rules as kernels 1 to 12: formulas keep the suite's grouping, sums run in loop
// order, each operation rounds on its own, and data-space scalars are read inside each
// repetition. Kernels 15 to 20 write data-space scalars; those are bound by reference so
// that every assignment the suite describes lands in the data space.

#include "kernels/suite_internal.h"

#include <climits>
#include <cmath>
#include <type_traits>

namespace SUITE_NAMESPACE {

namespace {

// The C library's square root, read through a volatile pointer so that the call cannot be
// replaced. Optimizing, GCC would turn std::sqrt into the sqrtsd instruction, while the
// unoptimized instance calls the library; mingw-w64's library sqrt rounds through the x87
// unit's extended precision, and about one result in 4000 then differs from sqrtsd in the
// last bit. Calling the same function in every instance keeps them bit-identical.
double (*const volatile library_sqrt)(double) = static_cast<double (*)(double)>(&std::sqrt);

// Kernel 13's grid is 64 × 64 cells; positions wrap onto it.
constexpr int grid_mask = 63;
// Kernel 14's cells: 2048 of them, numbered from 1.
constexpr int cell_mask = 2047;
// Kernel 21 multiplies 25 × 25 blocks.
constexpr int matrix_order = 25;
// Kernel 16's zone table.
constexpr int zone_positions = static_cast<int>(std::extent_v<decltype(kernel_space::zone)>);

} // namespace

// Truncation toward zero into a signed 32-bit int. A value outside the int range, or not a
// number, has no int; it yields INT_MIN, the value of the processor's own truncating
// conversion (cvttsd2si), so that kernel 13's particles, whose positions grow without
// bound over the repetitions of a group, behave alike in every instance and as on the
// hardware, without the undefined behaviour of an out-of-range cast.
int truncate_to_int(double value) {
    if (value > -2147483649.0 && value < 2147483648.0) {
        return static_cast<int>(value);
    }
    return INT_MIN;
}

// Kernel 13, "2-D PIC (Particle In Cell)".
void run_kernel_13(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int ip = 0; ip < n; ++ip) {
            double* const p = sp.p[ip];
            const int i1 = truncate_to_int(p[0]) & grid_mask;
            const int j1 = truncate_to_int(p[1]) & grid_mask;
            p[2] = p[2] + sp.b[j1][i1];
            p[3] = p[3] + sp.c[j1][i1];
            p[0] = p[0] + p[2];
            p[1] = p[1] + p[3];
            int i2 = (truncate_to_int(p[0]) & grid_mask) - 1;
            int j2 = (truncate_to_int(p[1]) & grid_mask) - 1;
            p[0] = p[0] + sp.y[i2 + 32];
            p[1] = p[1] + sp.z[j2 + 32];
            i2 = i2 + sp.e[i2 + 32];
            j2 = j2 + sp.f[j2 + 32];
            sp.h[j2][i2] = sp.h[j2][i2] + 1.0;
        }
    } while (next_repetition(space, timing, params, 13));
}

// Kernel 14, "1-D PIC (Particle In Cell)": three loops, one after the other.
void run_kernel_14(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        const double flx = sp.scalars[scalar::flx];
        for (int k = 0; k < n; ++k) {
            sp.vx[k] = 0.0;
            sp.xx[k] = 0.0;
            sp.ix[k] = truncate_to_int(sp.grd[k]);
            sp.xi[k] = static_cast<double>(sp.ix[k]);
            sp.ex1[k] = sp.ex[sp.ix[k] - 1];
            sp.dex1[k] = sp.dex[sp.ix[k] - 1];
        }
        for (int k = 0; k < n; ++k) {
            sp.vx[k] = sp.vx[k] + sp.ex1[k] + (sp.xx[k] - sp.xi[k]) * sp.dex1[k];
            sp.xx[k] = sp.xx[k] + sp.vx[k] + flx;
            sp.ir[k] = truncate_to_int(sp.xx[k]);
            sp.rx[k] = sp.xx[k] - static_cast<double>(sp.ir[k]);
            sp.ir[k] = (sp.ir[k] & cell_mask) + 1;
            sp.xx[k] = sp.rx[k] + static_cast<double>(sp.ir[k]);
        }
        for (int k = 0; k < n; ++k) {
            sp.rh[sp.ir[k] - 1] = sp.rh[sp.ir[k] - 1] + (1.0 - sp.rx[k]);
            sp.rh[sp.ir[k]] = sp.rh[sp.ir[k]] + sp.rx[k];
        }
    } while (next_repetition(space, timing, params, 14));
}

// Kernel 15, "Casual Fortran.  Development version". r, s and t are the data-space scalars.
void run_kernel_15(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    double& r = sp.scalars[scalar::r];
    double& s = sp.scalars[scalar::s];
    double& t = sp.scalars[scalar::t];
    do {
        const int ng = 7;
        const int nz = n;
        const double ar = 0.053;
        const double br = 0.073;
        for (int j = 1; j < ng; ++j) {
            for (int k = 1; k < nz; ++k) {
                if (j + 1 >= ng) {
                    sp.vy[j][k] = 0.0;
                    continue;
                }
                t = sp.vh[j + 1][k] > sp.vh[j][k] ? ar : br;
                if (sp.vf[j][k] < sp.vf[j][k - 1]) {
                    r = sp.vh[j][k - 1] > sp.vh[j + 1][k - 1] ? sp.vh[j][k - 1]
                                                              : sp.vh[j + 1][k - 1];
                    s = sp.vf[j][k - 1];
                } else {
                    r = sp.vh[j][k] > sp.vh[j + 1][k] ? sp.vh[j][k] : sp.vh[j + 1][k];
                    s = sp.vf[j][k];
                }
                sp.vy[j][k] = library_sqrt(sp.vg[j][k] * sp.vg[j][k] + r * r) * t / s;
                if (k + 1 >= nz) {
                    sp.vs[j][k] = 0.0;
                    continue;
                }
                if (sp.vf[j][k] < sp.vf[j - 1][k]) {
                    r = sp.vg[j - 1][k] > sp.vg[j - 1][k + 1] ? sp.vg[j - 1][k]
                                                              : sp.vg[j - 1][k + 1];
                    s = sp.vf[j - 1][k];
                    t = br;
                } else {
                    r = sp.vg[j][k] > sp.vg[j][k + 1] ? sp.vg[j][k] : sp.vg[j][k + 1];
                    s = sp.vf[j][k];
                    t = ar;
                }
                sp.vs[j][k] = library_sqrt(sp.vh[j][k] * sp.vh[j][k] + r * r) * t / s;
            }
        }
    } while (next_repetition(space, timing, params, 15));
}

namespace {

// One repetition of kernel 16's search. The zone set m and the zone entry j5 live in the
// timing record, so every change of them is stored there at once.
void search_zones(kernel_space& sp, kernel_timing& timing, int n, int ii, int lb) {
    const double r = sp.scalars[scalar::r];
    const double s = sp.scalars[scalar::s];
    const double t = sp.scalars[scalar::t];
    int& m = timing.k16_zone_set;
    int& j5 = timing.k16_zone_entry;
    m = 1;
    const int i1 = 1;
    for (;;) {
        const int j2 = (n + n) * (m - 1) + 1;
        int k = 1;
        for (; k <= n; ++k) {
            const int j4 = j2 + k + k;
            // A zone set that runs past the end of the table has no further entry: the
            // search ends there instead of reading beyond the table.
            if (j4 - 1 >= zone_positions) {
                return;
            }
            timing.k16_steps = timing.k16_steps + 1;
            j5 = sp.zone[j4 - 1];
            double tmp = 0.0;
            if (j5 < n) {
                if (j5 + lb < n) {
                    tmp = sp.plan[j5 - 1] - t;
                } else if (j5 + ii < n) {
                    tmp = sp.plan[j5 - 1] - s;
                } else {
                    tmp = sp.plan[j5 - 1] - r;
                }
            }
            if (j5 == n) {
                return;
            }
            if (j5 > n) {
                timing.k16_far_steps = timing.k16_far_steps + 1;
                tmp = sp.d[j5 - 1] - (sp.d[j5 - 2] * (t - sp.d[j5 - 3]) * (t - sp.d[j5 - 3]) +
                                      (s - sp.d[j5 - 4]) * (s - sp.d[j5 - 4]) +
                                      (r - sp.d[j5 - 5]) * (r - sp.d[j5 - 5]));
            }
            const int preceding = sp.zone[j4 - 2];
            if (tmp == 0.0 || preceding == 0) {
                return;
            }
            // tmp < 0 goes on while the preceding entry is negative; tmp > 0, or not a
            // number, while it is positive. Otherwise the search moves to the next zone set.
            const bool goes_on = tmp < 0.0 ? preceding < 0 : preceding > 0;
            if (!goes_on) {
                break;
            }
        }
        if (k > n) {
            return;
        }
        m = m + 1;
        if (m > sp.zone[0]) {
            m = 1;
        }
        if (m == i1) {
            return;
        }
    }
}

} // namespace

// Kernel 16, "Monte Carlo search loop". Its counters run on over the repetitions of a group;
// the accounting step clears them between groups.
void run_kernel_16(kernel_space* space, kernel_timing* timing, suite_params* params) {
    const int n = timing->loop_length;
    const int ii = n / 3;
    const int lb = ii + ii;
    timing->k16_steps = 0;
    timing->k16_far_steps = 0;
    do {
        search_zones(*space, *timing, n, ii, lb);
    } while (next_repetition(space, timing, params, 16));
}

// Kernel 17, "Implicit, conditional computation": indices n - 1 down to 1, each handled by
// step B alone or by step B followed by step A.
void run_kernel_17(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    double& xnm = sp.scalars[scalar::xnm];
    do {
        int i = n - 1;
        const int ink = -1;
        const double scale = 5.0 / 3.0;
        xnm = 1.0 / 3.0;
        double e6 = 1.03 / 3.07;
        for (;;) {
            // Step B.
            const double e3 = xnm * sp.vlr[i] + sp.vlin[i];
            const double xnei = sp.vxne[i];
            sp.vxnd[i] = e6;
            const double xnc = scale * e3;
            if (xnm > xnc || xnei > xnc) {
                // Step A.
                e6 = xnm * sp.vsp[i] + sp.vstp[i];
                sp.vxne[i] = e6;
                xnm = e6;
                sp.ve3[i] = e6;
            } else {
                sp.ve3[i] = e3;
                e6 = e3 + e3 - xnm;
                sp.vxne[i] = e3 + e3 - xnei;
                xnm = e6;
            }
            i = i + ink;
            if (i == 0) {
                break;
            }
        }
    } while (next_repetition(space, timing, params, 17));
}

// Kernel 18, "2-D explicit hydrodynamics fragment": three sweeps over rows 1 to 5.
void run_kernel_18(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    double& t = sp.scalars[scalar::t];
    double& s = sp.scalars[scalar::s];
    do {
        t = 0.0037;
        s = 0.0041;
        const int kn = 6;
        const int jn = n;
        for (int k = 1; k < kn; ++k) {
            for (int j = 1; j < jn; ++j) {
                sp.za[k][j] = (sp.zp[k + 1][j - 1] + sp.zq[k + 1][j - 1] - sp.zp[k][j - 1] -
                               sp.zq[k][j - 1]) *
                              (sp.zr[k][j] + sp.zr[k][j - 1]) /
                              (sp.zm[k][j - 1] + sp.zm[k + 1][j - 1]);
                sp.zb[k][j] = (sp.zp[k][j - 1] + sp.zq[k][j - 1] - sp.zp[k][j] - sp.zq[k][j]) *
                              (sp.zr[k][j] + sp.zr[k - 1][j]) / (sp.zm[k][j] + sp.zm[k][j - 1]);
            }
        }
        for (int k = 1; k < kn; ++k) {
            for (int j = 1; j < jn; ++j) {
                sp.zu[k][j] = sp.zu[k][j] + s * (sp.za[k][j] * (sp.zz[k][j] - sp.zz[k][j + 1]) -
                                                 sp.za[k][j - 1] * (sp.zz[k][j] - sp.zz[k][j - 1]) -
                                                 sp.zb[k][j] * (sp.zz[k][j] - sp.zz[k - 1][j]) +
                                                 sp.zb[k + 1][j] * (sp.zz[k][j] - sp.zz[k + 1][j]));
                sp.zv[k][j] = sp.zv[k][j] + s * (sp.za[k][j] * (sp.zr[k][j] - sp.zr[k][j + 1]) -
                                                 sp.za[k][j - 1] * (sp.zr[k][j] - sp.zr[k][j - 1]) -
                                                 sp.zb[k][j] * (sp.zr[k][j] - sp.zr[k - 1][j]) +
                                                 sp.zb[k + 1][j] * (sp.zr[k][j] - sp.zr[k + 1][j]));
            }
        }
        for (int k = 1; k < kn; ++k) {
            for (int j = 1; j < jn; ++j) {
                sp.zr[k][j] = sp.zr[k][j] + t * sp.zu[k][j];
                sp.zz[k][j] = sp.zz[k][j] + t * sp.zv[k][j];
            }
        }
    } while (next_repetition(space, timing, params, 18));
}

// Kernel 19, "General linear recurrence equations": a forward and a backward sweep; stb5
// carries over from step to step and from one repetition to the next.
void run_kernel_19(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    double& stb5 = sp.scalars[scalar::stb5];
    do {
        for (int k = 0; k < n; ++k) {
            sp.b5[k] = sp.sa[k] + stb5 * sp.sb[k];
            stb5 = sp.b5[k] - stb5;
        }
        for (int i = 1; i <= n; ++i) {
            const int k = n - i;
            sp.b5[k] = sp.sa[k] + stb5 * sp.sb[k];
            stb5 = sp.b5[k] - stb5;
        }
    } while (next_repetition(space, timing, params, 19));
}

// Kernel 20, "Discrete ordinates transport, conditional recurrence on xx". t clamps dn from
// above, then s from below, so the lower clamp wins when s > t.
void run_kernel_20(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        const double dk = sp.scalars[scalar::dk];
        const double t = sp.scalars[scalar::t];
        const double s = sp.scalars[scalar::s];
        for (int k = 0; k < n; ++k) {
            const double di = sp.y[k] - sp.g[k] / (sp.xx[k] + dk);
            double dn = 0.2;
            if (di != 0.0) {
                dn = sp.z[k] / di;
                if (dn > t) {
                    dn = t;
                }
                if (s > dn) {
                    dn = s;
                }
            }
            sp.x[k] = ((sp.w[k] + sp.v[k] * dn) * sp.xx[k] + sp.u[k]) / (sp.vx[k] + sp.v[k] * dn);
            sp.xx[k + 1] = (sp.x[k] - sp.xx[k]) * dn + sp.xx[k];
        }
    } while (next_repetition(space, timing, params, 20));
}

// Kernel 21, "Matrix*matrix product": each px[j][i] receives its 25 products in the order
// k = 0 to 24.
void run_kernel_21(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int k = 0; k < matrix_order; ++k) {
            for (int i = 0; i < matrix_order; ++i) {
                for (int j = 0; j < n; ++j) {
                    sp.px[j][i] = sp.px[j][i] + sp.vy[k][i] * sp.cx[j][k];
                }
            }
        }
    } while (next_repetition(space, timing, params, 21));
}

// Kernel 22, "Planckian distribution". The preparation raises the last u so that its
// exponential is as large as the data allows.
void run_kernel_22(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    sp.scalars[scalar::expmax] = 20.0;
    sp.u[n - 1] = (0.99 * sp.scalars[scalar::expmax]) * sp.v[n - 1];
    do {
        for (int k = 0; k < n; ++k) {
            sp.y[k] = sp.u[k] / sp.v[k];
            sp.w[k] = sp.x[k] / (std::exp(sp.y[k]) - 1.0);
        }
    } while (next_repetition(space, timing, params, 22));
}

// Kernel 23, "2-D implicit hydrodynamics fragment": za is updated in place, so the
// neighbours above and to the left already hold this repetition's values.
void run_kernel_23(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int j = 1; j < 6; ++j) {
            for (int k = 1; k < n; ++k) {
                const double qa = sp.za[j + 1][k] * sp.zr[j][k] + sp.za[j - 1][k] * sp.zb[j][k] +
                                  sp.za[j][k + 1] * sp.zu[j][k] + sp.za[j][k - 1] * sp.zv[j][k] +
                                  sp.zz[j][k];
                sp.za[j][k] = sp.za[j][k] + 0.175 * (qa - sp.za[j][k]);
            }
        }
    } while (next_repetition(space, timing, params, 23));
}

// Kernel 24, "Find location of first minimum in array". The preparation plants the minimum
// in the middle; the strict test keeps the lowest index of equal minima.
void run_kernel_24(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    sp.x[n / 2] = -1.0e10;
    int& m = timing->k24_min_index;
    do {
        m = 0;
        for (int k = 1; k < n; ++k) {
            if (sp.x[k] < sp.x[m]) {
                m = k;
            }
        }
    } while (next_repetition(space, timing, params, 24));
}

} // namespace SUITE_NAMESPACE
