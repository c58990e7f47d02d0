// Single kernels against fixed cases: the index patterns, counts and results that follow
// from each kernel's definition and the suite's data, in every compiled instance this machine runs.

#include "tests/kernel_run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

std::string label(const suite_instance& instance, int pass) {
    return std::string(instance.name) + " pass " + std::to_string(pass);
}

// Compares representations instead of values: a NaN is unequal to itself under ==, so untouched
// NaN elements could not be recognised that way. It also tells 0.0 from -0.0.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The data space is too large for a thread's stack (notably on Windows); copies go on the heap.
std::unique_ptr<kernel_space> copy_of(const kernel_space& space) {
    return std::make_unique<kernel_space>(space);
}

// The range applies to the truncated value, so 2147483647.9 still fits as INT_MAX while
// 2147483648.0 does not. -2147483648.9 truncates to INT_MIN legitimately; -2147483649.0 gives the
// same result because it is out of range. A plain C++ cast is undefined for the out-of-range
// values, so the instances need a conversion with a fixed result.
TEST(IntConversion, TruncatesTowardZeroAndYieldsIntMinOutsideTheIntRange) {
    struct conversion_case {
        double value;
        int expected;
    };
    const conversion_case cases[] = {
        {-5.5, -5},
        {5.9, 5},
        {-0.9, 0},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {3000000005.0, INT_MIN},
        {1.0e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {not_a_number, INT_MIN},
    };
    for (const suite_instance& instance : suite_instances) {
        for (const conversion_case& c : cases) {
            EXPECT_EQ(instance.truncate_to_int(c.value), c.expected)
                << instance.name << " value " << c.value;
        }
    }
}

TEST(Kernel2, StoresEachLevelAboveTheOneItReadsAndReadsNothingAboveItsLastInput) {
    // pass 0: n = 101, levels up to (197, 198), highest input x[196] and v[196];
    // pass 2: n = 15, levels up to (25, 26), highest input x[24] and v[24].
    struct level_case {
        int pass;
        int first_store, last_store, first_unread;
    };
    // For pass 0, x[0] to x[101] must keep their bits, x[102] to x[198] must change, and
    // everything from x[199] up must still hold the planted NaN. x[197] and x[198] are planted
    // too, but the kernel stores over them.
    const level_case cases[] = {{0, 102, 198, 197}, {2, 16, 26, 25}};
    for (const suite_instance& instance : suite_instances) {
        for (const level_case& c : cases) {
            SCOPED_TRACE(label(instance, c.pass));
            suite_records records;
            records.set_up(instance, c.pass, 2);
            kernel_space& s = *records.space;
            // Anything read above the documented inputs would turn a result into NaN.
            for (int i = c.first_unread; i < 1001; ++i) {
                s.x[i] = not_a_number;
                s.v[i] = not_a_number;
            }
            // Taken after the NaNs are planted, so that the elements above the last store are
            // compared with what the kernel was actually given.
            const std::unique_ptr<kernel_space> before_copy = copy_of(s);
            const kernel_space& before = *before_copy;
            records.run(instance, 2, 1);
            for (int i = 0; i < 1001; ++i) {
                const bool stored = i >= c.first_store && i <= c.last_store;
                if (stored) {
                    // The finite check carries the proof for the planted elements the kernel
                    // stores into: any number differs from their earlier NaN, so the inequality
                    // below holds for them by itself.
                    EXPECT_TRUE(std::isfinite(s.x[i])) << "x[" << i << "]";
                    EXPECT_NE(s.x[i], before.x[i]) << "x[" << i << "]";
                } else {
                    EXPECT_TRUE(same_bits(s.x[i], before.x[i])) << "x[" << i << "]";
                }
            }
        }
    }
}

TEST(Kernel4, ChangesOnlyThreeFixedElementsWhateverTheLoopLength) {
    for (const suite_instance& instance : suite_instances) {
        for (int pass = 0; pass < 3; ++pass) {
            for (const bool short_loop : {false, true}) {
                SCOPED_TRACE(label(instance, pass) + (short_loop ? " n = 4" : ""));
                suite_records records;
                records.set_up(instance, pass, 4);
                if (short_loop) {
                    // Replaces the pass's own length after set_up has prepared the records; with n
                    // = 4 the inner loop has no step to take.
                    records.timing->loop_length = 4;
                }
                const std::unique_ptr<kernel_space> before_copy = copy_of(*records.space);
                const kernel_space& before = *before_copy;
                records.run(instance, 4, 1);
                const kernel_space& s = *records.space;
                for (int i = 0; i < 1001; ++i) {
                    const bool written = i == 5 || i == 405 || i == 805;
                    // Comparing the two truth values checks both directions at once: the three
                    // elements must change and the other 998 must not.
                    EXPECT_EQ(s.x[i] != before.x[i], written) << "x[" << i << "]";
                    if (written && short_loop) {
                        // No inner step: the element is only scaled by y[4].
                        EXPECT_EQ(s.x[i], s.y[4] * before.x[i]) << "x[" << i << "]";
                    }
                }
            }
        }
    }
}

TEST(Kernel6, EveryRowSumsAllItsTerms) {
    // With every b = 1 and w[0] = 1, w[i] = 0.01 + w[i - 1] + ... + w[0] = 1.01 · 2^(i - 1)
    // only if row i takes all its i inner steps: n(n - 1)/2 steps in all (2016 for n = 64,
    // 28 for n = 8).
    for (const suite_instance& instance : suite_instances) {
        for (const int pass : {0, 2}) {
            SCOPED_TRACE(label(instance, pass));
            suite_records records;
            records.set_up(instance, pass, 6);
            kernel_space& s = *records.space;
            for (auto& row : s.b) {
                for (double& value : row) {
                    value = 1.0;
                }
            }
            s.w[0] = 1.0;
            const int n = loop_length_of(pass, 6);
            // w[n] lies just past the last row, so a row loop that runs one step too far shows up
            // here.
            const double untouched = s.w[n];
            records.run(instance, 6, 1);
            for (int i = 1; i < n; ++i) {
                // The first rows show the doubling: w[1] = 0.01 + 1 = 1.01, w[2] = 0.01 + 1.01 + 1
                // = 2.02, w[3] = 0.01 + 2.02 + 1.01 + 1 = 4.04. The tolerance is relative because
                // the values reach 1.01 · 2^62 for n = 64.
                const double expected = 1.01 * std::ldexp(1.0, i - 1);
                EXPECT_NEAR(s.w[i], expected, expected * 1e-12) << "w[" << i << "]";
            }
            EXPECT_EQ(s.w[n], untouched);
        }
    }
}

TEST(Kernel13, MasksTruncatedPositionsOntoTheGrid) {
    // Hand-made particles on zero data: the kicks (b, c, y, z) are all zero, so each particle
    // keeps its position and raises h[int(p1) & 63][int(p0) & 63].
    struct particle_case {
        double p0, p1;
        int row, column;
    };
    // p0 selects the column and p1 the row: 70.5 gives 70 & 63 = 6 and 130.9 gives 130 & 63 = 2,
    // so the first particle lands in h[2][6]. The mask also brings negative positions into 0 to
    // 63. INT_MIN has its low six bits clear, which is why values that cannot be converted end at
    // index 0.
    const particle_case cases[] = {
        {70.5, 130.9, 2, 6},
        {0.5, -5.5, 59, 0},                  // int(-5.5) = -5, and -5 & 63 = 59
        {3000000005.0, 1.0, 1, 0},           // beyond the int range: INT_MIN & 63 = 0
        {not_a_number, -3000000005.0, 0, 0}, // not a number, and below the range: 0, 0
    };
    const int n = static_cast<int>(std::size(cases));
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        kernel_space& s = *records.space;
        // The cells expected above hold with e and f at 1; in the fresh record both are zero.
        for (int i = 0; i < 96; ++i) {
            s.e[i] = 1;
            s.f[i] = 1;
        }
        for (int i = 0; i < n; ++i) {
            s.p[i][0] = cases[i].p0;
            s.p[i][1] = cases[i].p1;
        }
        // No set_up call is made here, because it would replace the hand-made particles and the
        // zero fields with suite data. The loop length and the group count for pass 0, kernel 13
        // must therefore be filled in by hand.
        records.timing->loop_length = n;
        records.timing->group_counts[0][13] = 1;
        records.run(instance, 13, 1);

        // Built by addition, so cases that share a cell would be counted together. The whole grid
        // is compared, which also catches a particle counted in a wrong cell.
        double expected[64][64] = {};
        for (const particle_case& c : cases) {
            expected[c.row][c.column] += 1.0;
        }
        for (int j = 0; j < 64; ++j) {
            for (int i = 0; i < 64; ++i) {
                EXPECT_EQ(s.h[j][i], expected[j][i]) << "h[" << j << "][" << i << "]";
            }
        }
    }
}

TEST(Kernel14, CellNumbersStayWithinOneTo2045OnTheSuiteData) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 0, 14);
        records.run(instance, 14, 1);
        const kernel_space& s = *records.space;
        // Starting from the opposite extremes lets the first element replace both. The lower limit
        // is then checked as a bound, while the upper one must be reached exactly.
        int lowest = INT_MAX;
        int highest = INT_MIN;
        for (int k = 0; k < 1001; ++k) {
            lowest = std::min(lowest, s.ir[k]);
            highest = std::max(highest, s.ir[k]);
        }
        EXPECT_GE(lowest, 1);
        EXPECT_EQ(highest, 2045);
    }
}

TEST(Kernel15, FillsRowsOneToFiveAndZeroesTheLastRowAndColumn) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 0, 15); // n = 101
        const std::unique_ptr<kernel_space> before_copy = copy_of(*records.space);
        const kernel_space& before = *before_copy;
        records.run(instance, 15, 1);
        const kernel_space& s = *records.space;
        // With n = 101 the two arrays end differently: vy is computed through column 100, while vs
        // is computed through column 99 and set to zero in column 100.
        for (int j = 1; j <= 5; ++j) {
            for (int k = 1; k <= 100; ++k) {
                // Both conditions are needed: a NaN differs from every earlier value and would
                // pass the inequality alone.
                EXPECT_TRUE(std::isfinite(s.vy[j][k]) && s.vy[j][k] != before.vy[j][k])
                    << "vy[" << j << "][" << k << "]";
            }
            for (int k = 1; k <= 99; ++k) {
                EXPECT_TRUE(std::isfinite(s.vs[j][k]) && s.vs[j][k] != before.vs[j][k])
                    << "vs[" << j << "][" << k << "]";
            }
            EXPECT_EQ(s.vs[j][100], 0.0) << "vs[" << j << "][100]";
        }
        for (int k = 1; k <= 100; ++k) {
            EXPECT_EQ(s.vy[6][k], 0.0) << "vy[6][" << k << "]";
        }
        // Column 0 lies outside the kernel's range in both arrays and must keep its set-up value
        // in all seven rows.
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(s.vy[j][0], before.vy[j][0]);
            EXPECT_EQ(s.vs[j][0], before.vs[j][0]);
        }
    }
}

TEST(Kernel16, SearchesTheWholeFirstZoneSetOnTheSuiteData) {
    struct search_case {
        int pass, n, far_steps_per_repetition;
    };
    const search_case cases[] = {{0, 75, 38}, {1, 40, 20}, {2, 15, 8}};
    for (const suite_instance& instance : suite_instances) {
        for (const search_case& c : cases) {
            SCOPED_TRACE(label(instance, c.pass));
            suite_records records;
            records.set_up(instance, c.pass, 16);
            // Two repetitions separate the totals from the final state: the step counts double,
            // while zone set and entry describe where the last search ended and so do not.
            records.run(instance, 16, 2);
            const kernel_timing& t = *records.timing;
            EXPECT_EQ(t.k16_steps, 2 * c.n);
            EXPECT_EQ(t.k16_far_steps, 2 * c.far_steps_per_repetition);
            EXPECT_EQ(t.k16_zone_set, 1);
            EXPECT_EQ(t.k16_zone_entry, c.n);
            // Each step counts 2 operations and each far step 10 more. For pass 0 that is 2 · 150
            // + 10 · 76 = 1060.
            EXPECT_EQ(t.flop_totals[c.pass][16],
                      2.0 * (2 * c.n) + 10.0 * (2 * c.far_steps_per_repetition));
        }
    }
}

TEST(Kernel16, ASearchThatRunsPastTheEndOfTheZoneTableEndsThere) {
    // n = 75 with a table that sends the search to zone set 2 at its first step and keeps it
    // there: set 2 reads positions 152, 154, ... and its step k = 75 would read position
    // 300, one past the table. That step is not taken: 1 + 74 steps.
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 0, 16);
        kernel_space& s = *records.space;
        // The fill covers the whole table, so the two special entries must be written after it. In
        // set 2 each entry is 2 and tmp is 1.0 - 0.0 = 1, positive both times, which keeps the
        // search moving through the set without a match.
        for (int& entry : s.zone) {
            entry = 2; // entry 2 < n: tmp = plan[1] - t, positive
        }
        s.zone[0] = 2;  // two zone sets
        s.zone[1] = -1; // positive tmp after a negative entry: next zone set
        s.plan[1] = 1.0;
        s.scalars[scalar::t] = 0.0;
        records.run(instance, 16, 1);
        const kernel_timing& t = *records.timing;
        // One step in set 1, then k = 1 to 74 in set 2, where step k reads position 150 + 2k. The
        // last read is at 298; the next would be at 300.
        EXPECT_EQ(t.k16_steps, 75);
        EXPECT_EQ(t.k16_far_steps, 0);
        EXPECT_EQ(t.k16_zone_set, 2);
        EXPECT_EQ(t.k16_zone_entry, 2);
    }
}

TEST(Kernel17, HandlesIndicesDownToOneAndNeverIndexZero) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 2, 17); // n = 15
        const std::unique_ptr<kernel_space> before_copy = copy_of(*records.space);
        const kernel_space& before = *before_copy;
        records.run(instance, 17, 1);
        const kernel_space& s = *records.space;
        // The loop runs over indices 14 down to 1 for n = 15, so both ends are covered here. The
        // checks after it would catch a loop that goes on to index 0.
        for (int i = 1; i <= 14; ++i) {
            EXPECT_NE(s.vxnd[i], before.vxnd[i]) << i;
            EXPECT_NE(s.ve3[i], before.ve3[i]) << i;
        }
        EXPECT_EQ(s.vxnd[0], before.vxnd[0]);
        EXPECT_EQ(s.vxne[0], before.vxne[0]);
        EXPECT_EQ(s.ve3[0], before.ve3[0]);
    }
}

TEST(Kernel20, ClampsTheStepAboveByTThenBelowByS) {
    // One element with v = 0, w = 0, u = 1, vx = 1 and xx[0] = 0: x[0] = 1 and xx[1] = dn.
    struct step_case {
        const char* name;
        double y, g, z, t, s, dn;
    };
    // With g[0] = 0, di equals y[0], and the unclamped step is z / di: 0.5 / 2 = 0.25. In the
    // third case 3 / 1 = 3 is cut to t = 0.5 and stays above s = 0.1; in the fourth the same 0.5
    // is raised to s = 0.7, so the order of the clamps decides the result. The first case would
    // yield 7 if the clamps were applied to it. A NaN di compares unequal to zero, and the NaN
    // step then fails both clamp comparisons and passes through.
    const step_case cases[] = {
        {"di = 0 keeps 0.2 whatever t and s", 0.0, 0.0, 3.0, -5.0, 7.0, 0.2},
        {"unclamped", 2.0, 0.0, 0.5, 1.0, 0.0, 0.25},
        {"clamped above by t", 1.0, 0.0, 3.0, 0.5, 0.1, 0.5},
        {"s > t: the lower clamp wins", 1.0, 0.0, 3.0, 0.5, 0.7, 0.7},
        {"di not a number counts as nonzero", not_a_number, 0.0, 3.0, 0.5, 0.1, not_a_number},
    };
    for (const suite_instance& instance : suite_instances) {
        for (const step_case& c : cases) {
            SCOPED_TRACE(std::string(instance.name) + ": " + c.name);
            suite_records records;
            kernel_space& s = *records.space;
            s.y[0] = c.y;
            s.g[0] = c.g;
            s.z[0] = c.z;
            s.u[0] = 1.0;
            s.vx[0] = 1.0;
            s.scalars[scalar::dk] = 1.0;
            s.scalars[scalar::t] = c.t;
            s.scalars[scalar::s] = c.s;
            // The records are filled by hand, without set_up, so the one-element loop and the
            // group count of pass 0 have to be given here.
            records.timing->loop_length = 1;
            records.timing->group_counts[0][20] = 1;
            records.run(instance, 20, 1);
            // NaN equals nothing, itself included, so this case needs its own check instead of the
            // equality below.
            if (std::isnan(c.dn)) {
                EXPECT_TRUE(std::isnan(s.xx[1]));
            } else {
                EXPECT_EQ(s.x[0], 1.0);
                EXPECT_EQ(s.xx[1], c.dn);
            }
        }
    }
}

TEST(Kernel21, AddsIntoTheFirstNRowsOnly) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 2, 21); // n = 20
        const std::unique_ptr<kernel_space> before_copy = copy_of(*records.space);
        const kernel_space& before = *before_copy;
        records.run(instance, 21, 1);
        const kernel_space& s = *records.space;
        for (int j = 0; j < 101; ++j) {
            for (int i = 0; i < 25; ++i) {
                // An equality of truth values again: all 25 columns of rows 0 to 19 must change,
                // and rows 20 to 100 must stay as set-up left them.
                EXPECT_EQ(s.px[j][i] != before.px[j][i], j < 20) << "px[" << j << "][" << i << "]";
            }
        }
    }
}

TEST(Kernel22, PreparationRaisesTheLastArgumentTo19Point8) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        suite_records records;
        records.set_up(instance, 0, 22); // n = 101
        kernel_space& s = *records.space;
        // Undo what the initialisation already did, so only the preparation can restore it.
        s.u[100] = 0.5;
        s.scalars[scalar::expmax] = 1.0;
        records.run(instance, 22, 1);
        EXPECT_EQ(s.scalars[scalar::expmax], 20.0);
        // Index 100 is the last element for n = 101. The comparison is exact, so the preparation
        // must form this value with the same rounding as the product written here.
        EXPECT_EQ(s.u[100], 19.8 * s.v[100]);
        EXPECT_EQ(s.y[100], s.u[100] / s.v[100]);
        const double expected = s.x[100] / (std::exp(19.8) - 1.0);
        // The tolerance is needed because y[100] may differ from 19.8 by rounding, which exp turns
        // into a relative error of the result, and because exp itself need not be computed
        // identically in each instance.
        EXPECT_NEAR(s.w[100], expected, std::fabs(expected) * 1e-9);
    }
}

TEST(Kernel24, FindsTheMinimumThePreparationPlantsInTheMiddle) {
    struct minimum_case {
        int pass, expected;
    };
    // The expected index is n / 2 in integer division; in pass 0, where n = 1001, that is 500.
    const minimum_case cases[] = {{0, 500}, {1, 50}, {2, 13}};
    for (const suite_instance& instance : suite_instances) {
        for (const minimum_case& c : cases) {
            SCOPED_TRACE(label(instance, c.pass));
            suite_records records;
            records.set_up(instance, c.pass, 24);
            kernel_space& s = *records.space;
            const int n = loop_length_of(c.pass, 24);
            s.x[n / 2] = 1.0;     // only the preparation can put the minimum back
            // Ties with the planted minimum at n / 2. A search that used <= instead of < would
            // move on to this element and report n - 1, which is 1000 in pass 0.
            s.x[n - 1] = -1.0e10; // an equal minimum later on: the first one wins
            records.run(instance, 24, 1);
            EXPECT_EQ(s.x[n / 2], -1.0e10);
            EXPECT_EQ(records.timing->k24_min_index, c.expected);
        }
    }
}

} // namespace
