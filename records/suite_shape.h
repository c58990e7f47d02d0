#pragma once
// The shape of the kernel suite: how many kernels and passes every run has, and the
// kernels' names.

// Kernels of the suite, kernel 1 first.
constexpr int KERNEL_COUNT = 24;
// Passes of every suite run: long, medium and short loops.
constexpr int PASS_COUNT = 3;

// The 24 kernel names, kernel 1 first.
extern const char* const kernel_names[KERNEL_COUNT];
