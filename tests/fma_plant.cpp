// Fused multiply-adds, compiled with contraction allowed (and FMA instructions, on x86-64),
// for the test of the check that finds such instructions in the kernel instances: one scalar
// and one that the vectoriser turns into vector instructions (Advanced SIMD or SVE on Arm).

double planted_fused_multiply_add(double a, double b, double c) {
    return a * b + c;
}

void planted_vector_multiply_add(double* __restrict y, const double* __restrict a,
                                 const double* __restrict b, int n) {
    for (int i = 0; i < n; ++i) {
        y[i] = y[i] - a[i] * b[i];
    }
}
