// Loop lengths, repetition counts and operation counts of the 24 kernels.

#include "kernels/suite_internal.h"

namespace SUITE_NAMESPACE {

// Pass 0: long loops (up to 1001), pass 1: medium (up to 101), pass 2: short (up to 27).
const int nloops[PASS_COUNT][KERNEL_SLOT_COUNT] = {
    {0,  1001, 101, 1001, 1001, 1001, 64,  995,  100, 101, 101, 1001, 1000,
     64, 1001, 101, 75,   101,  100,  101, 1000, 101, 101, 100, 1001},
    {0,  101, 101, 101, 101, 101, 32,  101, 100, 101, 101, 101, 100,
     32, 101, 101, 40,  101, 100, 101, 100, 50,  101, 100, 101},
    {0, 27, 15, 27, 27, 27, 8,  21, 14, 15, 15, 27, 26,
     8, 27, 15, 15, 15, 14, 15, 26, 20, 15, 14, 27},
};

const int lpass[PASS_COUNT][KERNEL_SLOT_COUNT] = {
    {0, 7, 67, 9, 14, 10, 3, 4, 10, 36, 34, 11, 12, 36, 2, 1, 25, 35, 2, 39, 1, 1, 11, 8, 5},
    {0, 40, 40, 53, 70, 55, 7, 22, 6, 21, 19, 64, 68, 41, 10, 1, 27, 20, 1, 23, 8, 1, 7, 5, 31},
    {0, 28, 46, 37, 38, 40, 21, 20, 9, 26, 25, 46, 48, 31, 8, 1, 14, 26, 2, 28, 7, 1, 8, 7, 23},
};

const double number_flops[KERNEL_SLOT_COUNT] = {0, 5,  4,  2,  2, 2,  2, 16, 36, 17, 9,  1, 1,
                                                7, 11, 33, 10, 9, 44, 6, 26, 2,  17, 11, 1};

} // namespace SUITE_NAMESPACE
