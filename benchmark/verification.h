#pragma once
// The run's proof that the two instances it uses (the unoptimized one and the chosen
// optimized one) compute the same values: each runs the 24 kernels of every pass once from
// fresh records, and the data space is fingerprinted after every kernel. Any difference
// means the optimized build was miscompiled or built with flags that change values.

#include "kernels/suite.h"

#include <cstdint>

struct instance_fingerprints {
    std::uint64_t values[PASS_COUNT][KERNEL_COUNT]; // [pass][kernel - 1]
};

// The repetitions of the verification runs: small, for they have no timing meaning, and two
// groups per kernel, so that the restore between groups is part of what is compared.
constexpr int VERIFICATION_REPETITION_MULTIPLIER = 1;
constexpr int VERIFICATION_GROUP_COUNT = 2;

// Fingerprints the instance after every kernel of every pass; false when its records
// cannot be allocated.
bool fingerprint_instance(const suite_instance& instance, instance_fingerprints* fingerprints);

// Where two sets of fingerprints first differ, pass by pass and kernel by kernel; pass -1
// and kernel 0 when they are equal.
struct kernel_position {
    int pass;
    int kernel; // 1 to 24
};
kernel_position first_difference(const instance_fingerprints& a, const instance_fingerprints& b);
