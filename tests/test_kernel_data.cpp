// The data initialisation: exact generator values at their positions, the index arrays and
// search tables of every pass, the kernel adjustments, what it leaves alone, the saved copies,
// and bit-identical data from every compiled instance.

#include "tests/kernel_suite_instances.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A second, independent evaluation of the value generator, checked below against the first
// four values; it tells which value of a restarted sequence lands where.
std::vector<double> generator_values(int count) {
    std::vector<double> values;
    double increment = 0.0012345;
    double level = 1.0 + 0.0012345;
    const double offset = 1.1 * 0.0012345;
    const double scale = 1.0 / 10.0;
    for (int i = 0; i < count; ++i) {
        // The steps and their grouping matter, because the tests compare with exact equality and
        // another order could round differently. First value: 0.9987655 × 1.0012345 + 0.0012345 is
        // about 1.00123298; less 0.00135795 and times 0.1 gives 0.0999875026.
        const double moved = (1.0 - increment) * level;
        level = moved + increment;
        // The alternating sign keeps the level from drifting, so the values stay close to 0.09999.
        increment = -increment;
        const double shifted = level - offset;
        values.push_back(shifted * scale);
    }
    return values;
}

// Owns one space and one timing record. make_unique value-initialises them, so what the
// initialisation does not write reads as zero. Both live on between calls of run, so a second run
// starts from what the first one left.
struct initialised {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();

    void run(const suite_instance& instance, int pass, int kernel) {
        // Must come first: the pass is not an argument of initialise_kernel_data and reaches it
        // through the timing record.
        prepare_timing(timing.get(), pass, kernel);
        instance.initialise_kernel_data(space.get(), timing.get(), kernel);
    }
};

// Every saved copy against its source, element for element (bytes, so NaN-safe).
void expect_saved_copies_equal_sources(const kernel_space& s, const char* context) {
    // The size is that of the whole source array, so each copy must be as large as its source.
    // Comparing bytes also tells 0.0 from -0.0.
    EXPECT_EQ(0, std::memcmp(s.x_saved, s.x, sizeof s.x)) << context;
    EXPECT_EQ(0, std::memcmp(s.w_saved, s.w, sizeof s.w)) << context;
    EXPECT_EQ(0, std::memcmp(s.px_saved, s.px, sizeof s.px)) << context;
    EXPECT_EQ(0, std::memcmp(s.p_saved, s.p, sizeof s.p)) << context;
    EXPECT_EQ(0, std::memcmp(s.h_saved, s.h, sizeof s.h)) << context;
    EXPECT_EQ(0, std::memcmp(s.rh_saved, s.rh, sizeof s.rh)) << context;
    EXPECT_EQ(0, std::memcmp(s.vxne_saved, s.vxne, sizeof s.vxne)) << context;
    EXPECT_EQ(0, std::memcmp(s.zr_saved, s.zr, sizeof s.zr)) << context;
    EXPECT_EQ(0, std::memcmp(s.zu_saved, s.zu, sizeof s.zu)) << context;
    EXPECT_EQ(0, std::memcmp(s.zv_saved, s.zv, sizeof s.zv)) << context;
    EXPECT_EQ(0, std::memcmp(s.zz_saved, s.zz, sizeof s.zz)) << context;
    EXPECT_EQ(0, std::memcmp(s.za_saved, s.za, sizeof s.za)) << context;
    // These two are single saved values and not arrays, so plain equality is used.
    EXPECT_EQ(s.stb5_saved, s.scalars[scalar::stb5]) << context;
    EXPECT_EQ(s.xx0_saved, s.xx[0]) << context;
}

} // namespace

TEST(KernelData, GeneratorStartsWithItsKnownValues) {
    // Ties the local generator to literal values, since later tests take their expectations from
    // it.
    const std::vector<double> values = generator_values(4);
    EXPECT_EQ(values[0], 0.099987502600975);
    EXPECT_EQ(values[1], 0.0999876548118634);
    EXPECT_EQ(values[2], 0.09998750241307067);
    EXPECT_EQ(values[3], 0.0999876546237271);

    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        data.run(instance, 0, 1);
        const kernel_space& s = *data.space;
        // The first four draws go to element 0 of four different arrays, not to four elements of
        // one array.
        EXPECT_EQ(s.du1[0], 0.099987502600975);
        EXPECT_EQ(s.du2[0], 0.0999876548118634);
        EXPECT_EQ(s.du3[0], 0.09998750241307067);
        EXPECT_EQ(s.vsp[0], 0.0999876546237271);
        // The scalars come from a restarted generator.
        EXPECT_EQ(s.scalars[1], 0.099987502600975);
        EXPECT_EQ(s.scalars[2], 0.0999876548118634);
        // The restarted sequence begins at scalars[1], so element 0 keeps the zero from
        // make_unique.
        EXPECT_EQ(s.scalars[0], 0.0);
    }
}

// Values land element by element across the arrays (z last of its group, although it lies
// before g), the multi-dimensional arrays follow the restarted p, and the square matrices
// are filled down their columns.
TEST(KernelData, ValuesLandAtTheirPositionInTheSequence) {
    // 101 × 32 + 199 × 19 + 701 × 17 + 1047 = 19977 draws, the last 1047 being rh[1001] to
    // rh[2047].
    const std::vector<double> seq = generator_values(19977);
    // 2048 values for p, then 101 rows of 196, then three 64 × 64 matrices.
    const std::vector<double> multi = generator_values(2048 + 101 * 196 + 64 * 64 * 3);
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        data.run(instance, 0, 1);
        const kernel_space& s = *data.space;
        // Each of m = 0 to 100 draws 32 values: 13 short arrays, plan, d, u ... rx, z, rh.
        EXPECT_EQ(s.sb[0], seq[12]);
        EXPECT_EQ(s.u[0], seq[15]);
        EXPECT_EQ(s.g[0], seq[20]);
        // dex takes its draw like its neighbours and is scaled afterwards, so the sequence does
        // not shift.
        EXPECT_EQ(s.dex[0], -100.0 * seq[22]);
        EXPECT_EQ(s.xi[0], seq[23]);
        EXPECT_EQ(s.rx[0], seq[29]);
        EXPECT_EQ(s.z[0], seq[30]);
        EXPECT_EQ(s.rh[0], seq[31]);
        EXPECT_EQ(s.du1[1], seq[32]);
        // m = 101 to 299 draw 19 values each, m = 300 to 1000 draw 17, the rest one.
        EXPECT_EQ(s.u[300], seq[3232 + 199 * 19]);
        // Index 3232 + 3781 + 11900 + 15 = 18928: 700 rows from m = 300 to 999 lie before it, and
        // z is the next to last of the 17 draws, just before rh.
        EXPECT_EQ(s.z[1000], seq[3232 + 199 * 19 + 700 * 17 + 15]);
        EXPECT_EQ(s.rh[1001], seq[3232 + 199 * 19 + 701 * 17]);
        EXPECT_EQ(s.rh[2047], seq[19976]);

        // Restarted: p takes the first 2048 values, then px, cx, vy per element.
        EXPECT_EQ(s.px[0][0], multi[2048]);
        EXPECT_EQ(s.cx[0][0], multi[2049]);
        EXPECT_EQ(s.vy[0][0], multi[2050]);
        // Each element takes three draws, so row 1 uses 2051 to 2053 and vy gets the last.
        EXPECT_EQ(s.vy[1][0], multi[2053]);
        // The first 75 draws of a row of 196 are 25 elements of px, cx and vy. The next 91 run
        // from vh[0][0] to zz[6][0], and the 30 left go to the group from u1 to u3.
        EXPECT_EQ(s.vh[0][0], multi[2048 + 75]);
        EXPECT_EQ(s.zz[6][0], multi[2048 + 75 + 90]);
        EXPECT_EQ(s.u1[0][0][0], multi[2048 + 75 + 91]);
        EXPECT_EQ(s.u3[1][100][4], multi[2048 + 101 * 196 - 1]);
        const int matrices = 2048 + 101 * 196;
        EXPECT_EQ(s.b[0][0], multi[matrices]);
        EXPECT_EQ(s.h[0][0], multi[matrices + 2]);
        // The next three draws go to the next row, not the next column; b[0][1] follows only after
        // 64 × 3 = 192 draws.
        EXPECT_EQ(s.b[1][0], multi[matrices + 3]);
        EXPECT_EQ(s.b[0][1], multi[matrices + 64 * 3]);
        EXPECT_EQ(s.h[63][63], multi.back());
    }
}

TEST(KernelData, StatedValuesOfPassZero) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        data.run(instance, 0, 1);
        const kernel_space& s = *data.space;
        EXPECT_EQ(s.dex[0], -9.998750053404294);
        EXPECT_EQ(s.grd[0], 3.0);
        EXPECT_EQ(s.d[0], 1.01980486428764);
        EXPECT_EQ(s.d[1], 1.0199029222627507);
        EXPECT_EQ(s.d[299], 1.048715765524203);
        EXPECT_EQ(s.plan[0], 2.0540717298222595);
        // The table rule d[N - 1] × (i + 1) / i with N = 75 and i = 1, hence the factor 2.
        EXPECT_EQ(s.plan[0], 2.0 * s.d[74]);
        EXPECT_EQ(s.scalars[scalar::flx], 0.001);
        EXPECT_EQ(s.scalars[scalar::expmax], 20.0);
        for (int i = 0; i < 96; ++i) {
            ASSERT_EQ(s.e[i], 1) << i;
            ASSERT_EQ(s.f[i], 1) << i;
        }
    }
}

TEST(KernelData, RandomIndicesOfEveryPass) {
    // One row per pass. The values act as indices counted from 1, so the loop below requires 1 to
    // 1000.
    const int first_five[3][5] = {
        {3, 674, 435, 415, 389},
        {762, 265, 226, 2, 222},
        {490, 273, 798, 535, 736},
    };
    for (const suite_instance& instance : suite_instances) {
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(::testing::Message() << instance.name << " pass " << pass);
            initialised data;
            data.run(instance, pass, 14);
            const kernel_space& s = *data.space;
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(s.ix[i], first_five[pass][i]) << i;
            }
            for (int i = 0; i <= 1000; ++i) {
                ASSERT_GE(s.ix[i], 1) << i;
                ASSERT_LE(s.ix[i], 1000) << i;
                // grd holds the same numbers as doubles; integers this small convert exactly, so
                // equality is right.
                ASSERT_EQ(s.grd[i], static_cast<double>(s.ix[i])) << i;
            }
        }
    }
}

TEST(KernelData, SearchTablesOfPassTwo) {
    std::vector<int> expected;
    // Four copies of 2, 4 ... 30 fill the first 4 × 15 = 60 entries.
    for (int copy = 0; copy < 4; ++copy) {
        for (int i = 1; i <= 15; ++i) {
            expected.push_back(2 * i);
        }
    }
    // Replaces the 2 that the loop put there; the other copies keep theirs.
    expected[30] = 15; // the first entry of the third copy

    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        data.space->zone[60] = 4321; // beyond the tables: left as it was
        data.space->zone[299] = -7;
        data.run(instance, 2, 5);
        const kernel_space& s = *data.space;
        EXPECT_EQ(std::vector<int>(s.zone, s.zone + 60), expected);
        EXPECT_EQ(s.zone[60], 4321);
        EXPECT_EQ(s.zone[299], -7);
        // plan: d[N - 1] × (i + 1) / i, four identical copies; generator values after them.
        EXPECT_EQ(s.plan[0], 2.0 * s.d[14]);
        // The quotient is formed before the product, as another grouping could differ in the last
        // bit.
        EXPECT_EQ(s.plan[14], s.d[14] * (16.0 / 15.0));
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(s.plan[15 + i], s.plan[i]) << i;
            EXPECT_EQ(s.plan[45 + i], s.plan[i]) << i;
        }
        // From 4N on, plan keeps the generator values of its place in the sequence.
        const std::vector<double> seq = generator_values(3232 + 199 * 19);
        // Row m = 60 starts at 32 × 60 = 1920, and plan comes after the 13 short arrays, so it is
        // draw 1933. In rows 101 to 299 plan is the first draw, so plan[299] sits at 3232 + 198 ×
        // 19 = 6994.
        EXPECT_EQ(s.plan[60], seq[32 * 60 + 13]);
        EXPECT_EQ(s.plan[299], seq[3232 + 198 * 19]);
    }
}

TEST(KernelData, PIsARampDownTheColumns) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        data.run(instance, 1, 13);
        const kernel_space& s = *data.space;
        // Element n in column order is 1 + n / 2: p[511][0] is 1 + 255.5 = 256.5, p[0][1] is 1 +
        // 256 = 257, and p[511][3], with n = 2047, is 1024.5. Halves are exact in binary.
        EXPECT_EQ(s.p[0][0], 1.0);
        EXPECT_EQ(s.p[1][0], 1.5);
        EXPECT_EQ(s.p[511][0], 256.5);
        EXPECT_EQ(s.p[0][1], 257.0);
        EXPECT_EQ(s.p[511][3], 1024.5);
        EXPECT_EQ(0, std::memcmp(s.p_saved, s.p, sizeof s.p));
    }
}

TEST(KernelData, AdjustmentsBelongToTheirKernelOnly) {
    for (const suite_instance& instance : suite_instances) {
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(::testing::Message() << instance.name << " pass " << pass);
            const int halves[3] = {500, 50, 13};
            // The loop counts are read from one instance and applied to all of them, so the
            // instances must share the same lengths. The division drops any remainder.
            const int half = suite_optimized::instance.nloops[pass][24] / 2;
            EXPECT_EQ(half, halves[pass]);

            initialised k24;
            k24.run(instance, pass, 24);
            EXPECT_EQ(k24.space->x[half], -1.0e10);
            // The copy holds the low value too, so the adjustment has to come before the copies
            // are taken.
            EXPECT_EQ(k24.space->x_saved[half], -1.0e10);

            initialised k22;
            k22.run(instance, pass, 22);
            const int last = suite_optimized::instance.nloops[pass][22] - 1;
            EXPECT_EQ(k22.space->u[last], 19.8 * k22.space->v[last]);

            // Any other kernel sees the generator values there.
            initialised other;
            other.run(instance, pass, 23);
            // The lower bound rules out -1.0e10. The upper bound on u rules out the kernel 22
            // value, which is 19.8 times a draw and so near 1.98.
            EXPECT_GT(other.space->x[half], 0.09998);
            EXPECT_GT(other.space->u[last], 0.09998);
            EXPECT_LT(other.space->u[last], 0.09999);
            // Compares across the two adjusted kernels: kernel 24 leaves u alone and kernel 22
            // leaves x alone.
            EXPECT_EQ(other.space->u[last], k24.space->u[last]);
            EXPECT_EQ(other.space->x[half], k22.space->x[half]);
        }
    }
}

TEST(KernelData, KernelSixteenGetsItsScalarsAndClearedCounters) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised data;
        // Nonzero marks, so that clearing shows. They must survive the run for kernel 15, which
        // also means that prepare_timing does not touch these counters.
        data.timing->k16_steps = 7;
        data.timing->k16_far_steps = 9;
        data.run(instance, 0, 15);
        EXPECT_EQ(data.timing->k16_steps, 7);
        EXPECT_EQ(data.timing->k16_far_steps, 9);
        // Taken now because the next run writes into the same space.
        const double r_of_15 = data.space->scalars[scalar::r];

        data.run(instance, 0, 16);
        const kernel_space& s = *data.space;
        EXPECT_EQ(data.timing->k16_steps, 0);
        EXPECT_EQ(data.timing->k16_far_steps, 0);
        // With N = 75 the three scalars are d[N - 1], d[N - 2] and d[N - 3].
        EXPECT_EQ(s.scalars[scalar::r], s.d[74]);
        EXPECT_EQ(s.scalars[scalar::s], s.d[73]);
        EXPECT_EQ(s.scalars[scalar::t], s.d[72]);
        EXPECT_NE(r_of_15, s.d[74]);
    }
}

TEST(KernelData, LeavesIrZTailAndScalarZeroAlone) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised fresh;
        fresh.run(instance, 0, 1);
        // z is filled up to index 1000, so the last 23 elements keep their initial zeros.
        for (int i = 1001; i < 1024; ++i) {
            EXPECT_EQ(fresh.space->z[i], 0.0) << i;
        }

        initialised data;
        kernel_space& s = *data.space;
        for (int i = 0; i <= 1000; ++i) {
            // Gives each element a different value, so a shifted or partial write would show as
            // well as a cleared one.
            s.ir[i] = 2045 - i;
        }
        s.z[1011] = 7.0;
        s.scalars[0] = 5.0;
        data.run(instance, 0, 14);
        // A second run with another pass and kernel, so the marks must outlast different lengths
        // too.
        data.run(instance, 1, 7);
        for (int i = 0; i <= 1000; ++i) {
            ASSERT_EQ(s.ir[i], 2045 - i) << i;
        }
        EXPECT_EQ(s.z[1011], 7.0);
        EXPECT_EQ(s.scalars[0], 5.0);
    }
}

// Whatever the space held before, a call rewrites everything but ir, the z tail,
// scalars[0] and zone from 4N on, so the result depends only on pass, kernel and lengths.
TEST(KernelData, RewritesEveryOtherByte) {
    for (const suite_instance& instance : suite_instances) {
        SCOPED_TRACE(instance.name);
        initialised reference;
        reference.run(instance, 1, 16);

        initialised data;
        auto* bytes = reinterpret_cast<unsigned char*>(data.space.get());
        const auto* reference_bytes = reinterpret_cast<const unsigned char*>(reference.space.get());
        for (std::size_t i = 0; i < sizeof(kernel_space); ++i) {
            // Inverting the reference makes each byte start out wrong, so one that the run does
            // not write is bound to fail the comparison. A constant fill could match by chance.
            bytes[i] = static_cast<unsigned char>(~reference_bytes[i]);
        }
        kernel_space& s = *data.space;
        const kernel_space& r = *reference.space;
        // The parts that a run leaves alone get their reference values back, after the inversion
        // and before the run.
        std::memcpy(s.ir, r.ir, sizeof s.ir);
        std::memcpy(&s.z[1001], &r.z[1001], 23 * sizeof(double));
        s.scalars[0] = r.scalars[0];
        // Pass 1 has N = 40, so the tables end at 4 × 40 = 160 and 300 - 160 = 140 entries remain.
        std::memcpy(&s.zone[160], &r.zone[160], 140 * sizeof(int));

        data.run(instance, 1, 16);
        // Compares the whole structure. Padding between members would keep its inverted bytes, so
        // a change to kernel_space must not introduce gaps.
        EXPECT_EQ(0, std::memcmp(data.space.get(), reference.space.get(), sizeof(kernel_space)));
    }
}

// Every optimized instance must fill the space with the same bits as the unoptimized one for
// every kernel and pass.
class KernelDataLevel : public OptimizedLevel {};
INSTANTIATE_TEST_SUITE_P(Every, KernelDataLevel, every_isa_level(), optimized_level_test_name);

TEST_P(KernelDataLevel, OptimizedAndUnoptimizedFillIdenticalBytes) {
    for (int pass = 0; pass < 3; ++pass) {
        // One pair of spaces serves all 24 kernels of a pass, so each run must also undo the
        // adjustments of the kernel before it.
        initialised optimized;
        initialised unoptimized;
        for (int kernel = 1; kernel <= 24; ++kernel) {
            optimized.run(this->optimized(), pass, kernel);
            unoptimized.run(suite_unoptimized::instance, pass, kernel);
            // Stops at the first difference, since later kernels would run on spaces that already
            // disagree.
            ASSERT_EQ(0, std::memcmp(optimized.space.get(), unoptimized.space.get(),
                                     sizeof(kernel_space)))
                << "pass " << pass << " kernel " << kernel;
            ASSERT_EQ(optimized.timing->k16_steps, unoptimized.timing->k16_steps);
            // Checking one space is enough, as the two have just compared equal.
            expect_saved_copies_equal_sources(*optimized.space, this->optimized().name);
        }
    }
}
