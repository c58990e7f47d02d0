// A fused multiply-add, compiled with contraction and FMA allowed, for the test of the check
// that finds such instructions in the kernel instances.

double planted_fused_multiply_add(double a, double b, double c) {
    return a * b + c;
}
