// Kernels 1 to 12: hydro fragment to first difference.
//
// Every formula is written with the grouping the suite defines: the operators of C++ already
// evaluate products before sums and equal ranks from left to right, so a + b + c is
// (a + b) + c, and sums accumulate in loop order. The kernel libraries are built with
// -ffp-contract=off and without fast-math, so each operation rounds on its own and both
// compiled instances compute the same bits. Data-space scalars are read inside each
// repetition, because the accounting step between repetitions may change the data space.

#include "kernels/suite_internal.h"

namespace SUITE_NAMESPACE {

// Kernel 1, "Hydro fragment".
void run_kernel_01(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        const double q = sp.scalars[scalar::q];
        const double r = sp.scalars[scalar::r];
        const double t = sp.scalars[scalar::t];
        for (int k = 0; k < n; ++k) {
            sp.x[k] = q + sp.y[k] * (r * sp.z[k + 10] + t * sp.z[k + 11]);
        }
    } while (next_repetition(space, timing, params, 1));
}

// Kernel 2, "ICCG excerpt (Incomplete Cholesky Conjugate Gradient)": levels of halving
// size; each level's results go to the elements just above the level it reads.
void run_kernel_02(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        int ii = n;
        int ipntp = 0;
        do {
            const int ipnt = ipntp;
            ipntp = ipntp + ii;
            ii = ii / 2;
            int i = ipntp;
            for (int k = ipnt + 1; k < ipntp; k = k + 2) {
                i = i + 1;
                sp.x[i] = sp.x[k] - sp.v[k] * sp.x[k - 1] - sp.v[k + 1] * sp.x[k + 1];
            }
        } while (ii > 0);
    } while (next_repetition(space, timing, params, 2));
}

// Kernel 3, "Inner product". The sum restarts in every repetition.
void run_kernel_03(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        double q = 0.0;
        for (int k = 0; k < n; ++k) {
            q = q + sp.z[k] * sp.x[k];
        }
        sp.scalars[scalar::q] = q;
    } while (next_repetition(space, timing, params, 3));
}

// Kernel 4, "Banded linear equations". Only x[5], x[405] and x[805] are written, whatever
// n is; each repetition starts from the values the previous one left there.
void run_kernel_04(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    constexpr int row_limit = 1001;
    const int m = 400; // the stride between the three equations
    do {
        for (int k = 6; k < row_limit; k = k + m) {
            int lw = k - 6;
            double temp = sp.x[k - 1];
            for (int j = 4; j < n; j = j + 5) {
                temp = temp - sp.x[lw] * sp.y[j];
                lw = lw + 1;
            }
            sp.x[k - 1] = sp.y[4] * temp;
        }
    } while (next_repetition(space, timing, params, 4));
}

// Kernel 5, "Tri-diagonal elimination, below diagonal": each step uses the value the step
// before has just stored.
void run_kernel_05(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int i = 1; i < n; ++i) {
            sp.x[i] = sp.z[i] * (sp.y[i] - sp.x[i - 1]);
        }
    } while (next_repetition(space, timing, params, 5));
}

// Kernel 6, "General linear recurrence equations": n(n - 1)/2 inner steps per repetition.
void run_kernel_06(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int i = 1; i < n; ++i) {
            sp.w[i] = 0.01;
            for (int k = 0; k < i; ++k) {
                sp.w[i] = sp.w[i] + sp.b[k][i] * sp.w[(i - k) - 1];
            }
        }
    } while (next_repetition(space, timing, params, 6));
}

// Kernel 7, "Equation of state fragment".
void run_kernel_07(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        const double q = sp.scalars[scalar::q];
        const double r = sp.scalars[scalar::r];
        const double t = sp.scalars[scalar::t];
        for (int k = 0; k < n; ++k) {
            sp.x[k] = sp.u[k] + r * (sp.z[k] + r * sp.y[k]) +
                      t * (sp.u[k + 3] + r * (sp.u[k + 2] + r * sp.u[k + 1]) +
                           t * (sp.u[k + 6] + q * (sp.u[k + 5] + q * sp.u[k + 4])));
        }
    } while (next_repetition(space, timing, params, 7));
}

// Kernel 8, "ADI integration": reads plane nl1 of u1, u2, u3 and writes plane nl2.
void run_kernel_08(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    const int nl1 = 0;
    const int nl2 = 1;
    do {
        const double* const sc = sp.scalars;
        const double a11 = sc[scalar::a11], a12 = sc[scalar::a12], a13 = sc[scalar::a13];
        const double a21 = sc[scalar::a21], a22 = sc[scalar::a22], a23 = sc[scalar::a23];
        const double a31 = sc[scalar::a31], a32 = sc[scalar::a32], a33 = sc[scalar::a33];
        const double sig = sc[scalar::sig];
        for (int kx = 1; kx < 3; ++kx) {
            for (int ky = 1; ky < n; ++ky) {
                sp.du1[ky] = sp.u1[nl1][ky + 1][kx] - sp.u1[nl1][ky - 1][kx];
                sp.du2[ky] = sp.u2[nl1][ky + 1][kx] - sp.u2[nl1][ky - 1][kx];
                sp.du3[ky] = sp.u3[nl1][ky + 1][kx] - sp.u3[nl1][ky - 1][kx];
                sp.u1[nl2][ky][kx] = sp.u1[nl1][ky][kx] + a11 * sp.du1[ky] + a12 * sp.du2[ky] +
                                     a13 * sp.du3[ky] +
                                     sig * (sp.u1[nl1][ky][kx + 1] - 2.0 * sp.u1[nl1][ky][kx] +
                                            sp.u1[nl1][ky][kx - 1]);
                sp.u2[nl2][ky][kx] = sp.u2[nl1][ky][kx] + a21 * sp.du1[ky] + a22 * sp.du2[ky] +
                                     a23 * sp.du3[ky] +
                                     sig * (sp.u2[nl1][ky][kx + 1] - 2.0 * sp.u2[nl1][ky][kx] +
                                            sp.u2[nl1][ky][kx - 1]);
                sp.u3[nl2][ky][kx] = sp.u3[nl1][ky][kx] + a31 * sp.du1[ky] + a32 * sp.du2[ky] +
                                     a33 * sp.du3[ky] +
                                     sig * (sp.u3[nl1][ky][kx + 1] - 2.0 * sp.u3[nl1][ky][kx] +
                                            sp.u3[nl1][ky][kx - 1]);
            }
        }
    } while (next_repetition(space, timing, params, 8));
}

// Kernel 9, "Integrate predictors": nine terms added from left to right.
void run_kernel_09(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        const double* const sc = sp.scalars;
        const double dm22 = sc[scalar::dm22], dm23 = sc[scalar::dm23], dm24 = sc[scalar::dm24];
        const double dm25 = sc[scalar::dm25], dm26 = sc[scalar::dm26], dm27 = sc[scalar::dm27];
        const double dm28 = sc[scalar::dm28], c0 = sc[scalar::c0];
        for (int i = 0; i < n; ++i) {
            double* const row = sp.px[i];
            row[0] = dm28 * row[12] + dm27 * row[11] + dm26 * row[10] + dm25 * row[9] +
                     dm24 * row[8] + dm23 * row[7] + dm22 * row[6] + c0 * (row[4] + row[5]) +
                     row[2];
        }
    } while (next_repetition(space, timing, params, 9));
}

// Kernel 10, "Difference predictors": a chain of differences through columns 4 to 13.
void run_kernel_10(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int i = 0; i < n; ++i) {
            double* const row = sp.px[i];
            double ar = sp.cx[i][4];
            double br = ar - row[4];
            row[4] = ar;
            double cr = br - row[5];
            row[5] = br;
            ar = cr - row[6];
            row[6] = cr;
            br = ar - row[7];
            row[7] = ar;
            cr = br - row[8];
            row[8] = br;
            ar = cr - row[9];
            row[9] = cr;
            br = ar - row[10];
            row[10] = ar;
            cr = br - row[11];
            row[11] = br;
            row[13] = cr - row[12];
            row[12] = cr;
        }
    } while (next_repetition(space, timing, params, 10));
}

// Kernel 11, "First sum": a running sum in loop order.
void run_kernel_11(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        sp.x[0] = sp.y[0];
        for (int k = 1; k < n; ++k) {
            sp.x[k] = sp.x[k - 1] + sp.y[k];
        }
    } while (next_repetition(space, timing, params, 11));
}

// Kernel 12, "First difference".
void run_kernel_12(kernel_space* space, kernel_timing* timing, suite_params* params) {
    kernel_space& sp = *space;
    const int n = timing->loop_length;
    do {
        for (int k = 0; k < n; ++k) {
            sp.x[k] = sp.y[k + 1] - sp.y[k];
        }
    } while (next_repetition(space, timing, params, 12));
}

} // namespace SUITE_NAMESPACE
