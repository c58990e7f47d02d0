// The kernel sequence as a whole: every optimized instance leaves the same bytes as the
// unoptimized one after every kernel; every kernel writes only what it is documented to write; and
// a second repetition changes the data only for the kernels that read their own earlier results.

#include "tests/kernel_run_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The state after one kernel: the whole data space and the timing fields kernels write.
struct kernel_state {
    std::vector<unsigned char> space;
    int k16_steps, k16_far_steps, k16_zone_set, k16_zone_entry, k24_min_index;
};

kernel_state capture(const suite_records& records) {
    const kernel_timing& t = *records.timing;
    return {records.space_bytes(), t.k16_steps,      t.k16_far_steps,
            t.k16_zone_set,        t.k16_zone_entry, t.k24_min_index};
}

struct sequence_recorder {
    const suite_records* records;
    int pass;
    std::vector<kernel_state> states; // states[k - 1]: after kernel k
    int calls;
};

// setup_kernel calls the hook for kernel k before it refills the data, so the data space
// then still holds what kernel k - 1 left.
void record_previous_kernel(void* user_data, int kernel, int pass) {
    auto* recorder = static_cast<sequence_recorder*>(user_data);
    ++recorder->calls;
    EXPECT_EQ(pass, recorder->pass);
    if (kernel > 1) {
        recorder->states.push_back(capture(*recorder->records));
    }
}

// One pass of the sequence with small repetition counts and two groups per kernel, so that
// every kernel's restore between groups runs too.
sequence_recorder run_pass(const suite_instance& instance, suite_records& records, int pass) {
    kernel_timing& timing = *records.timing;
    timing.pass_index = pass;
    timing.repetition_multiplier = 1;
    timing.group_count = 0;
    for (int k = 1; k <= 24; ++k) {
        timing.group_counts[pass][k] = 2;
    }
    sequence_recorder recorder{&records, pass, {}, 0};
    const kernel_progress_hook hook{&recorder, record_previous_kernel};
    instance.run_kernels(records.space.get(), records.timing.get(), &records.params, &hook);
    recorder.states.push_back(capture(records));
    return recorder;
}

std::size_t first_difference(const std::vector<unsigned char>& a,
                             const std::vector<unsigned char>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return i;
        }
    }
    return a.size();
}

class KernelSequence : public OptimizedLevel {};
INSTANTIATE_TEST_SUITE_P(Every, KernelSequence, every_isa_level(), optimized_level_test_name);

TEST_P(KernelSequence, OptimizedAndUnoptimizedHoldTheSameBytesAfterEveryKernelOfEveryPass) {
    // Each instance runs the three passes one after the other on its own records, as the
    // driver does, so whatever carries over between passes (ir, the zone tail) is compared
    // too.
    suite_records optimized;
    suite_records unoptimized;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const sequence_recorder a = run_pass(this->optimized(), optimized, pass);
        const sequence_recorder b = run_pass(suite_unoptimized::instance, unoptimized, pass);
        ASSERT_EQ(a.calls, 24);
        ASSERT_EQ(b.calls, 24);
        ASSERT_EQ(a.states.size(), 24u);
        ASSERT_EQ(b.states.size(), 24u);
        for (int k = 1; k <= 24; ++k) {
            SCOPED_TRACE("after kernel " + std::to_string(k));
            const kernel_state& x = a.states[k - 1];
            const kernel_state& y = b.states[k - 1];
            const std::size_t offset = first_difference(x.space, y.space);
            EXPECT_EQ(offset, sizeof(kernel_space)) << "first differing byte of the data space";
            EXPECT_EQ(x.k16_steps, y.k16_steps);
            EXPECT_EQ(x.k16_far_steps, y.k16_far_steps);
            EXPECT_EQ(x.k16_zone_set, y.k16_zone_set);
            EXPECT_EQ(x.k16_zone_entry, y.k16_zone_entry);
            EXPECT_EQ(x.k24_min_index, y.k24_min_index);
            // The operation counts follow from the work done, kernel 16's from its counters.
            EXPECT_EQ(optimized.timing->flop_totals[pass][k],
                      unoptimized.timing->flop_totals[pass][k]);
            EXPECT_GT(optimized.timing->flop_totals[pass][k], 0.0);
        }
        // Consecutive kernels do leave different data, so equal snapshots mean something.
        EXPECT_NE(first_difference(a.states[0].space, a.states[1].space), sizeof(kernel_space));
    }
}

// Which bytes of the data space a kernel may change.
class write_set {
  public:
    explicit write_set(const kernel_space& space)
        : base_(reinterpret_cast<const unsigned char*>(&space)),
          allowed_(sizeof(kernel_space), false) {}

    template <typename T> void elements(const T* first, int count) {
        const std::size_t begin = reinterpret_cast<const unsigned char*>(first) - base_;
        for (std::size_t i = 0; i < count * sizeof(T); ++i) {
            allowed_[begin + i] = true;
        }
    }
    // Rows first_row to last_row, columns first_col to last_col of a two-dimensional array.
    template <typename T, std::size_t R, std::size_t C>
    void block(const T (&array)[R][C], int first_row, int last_row, int first_col, int last_col) {
        for (int row = first_row; row <= last_row; ++row) {
            elements(&array[row][first_col], last_col - first_col + 1);
        }
    }
    bool allows(std::size_t offset) const { return allowed_[offset]; }

  private:
    const unsigned char* base_;
    std::vector<bool> allowed_;
};

// The highest element of x that kernel 2 writes, for the loop lengths it runs with.
int kernel_2_top(int n) {
    return n == 101 ? 198 : n == 15 ? 26 : -1;
}

write_set documented_writes(const kernel_space& s, int kernel, int n) {
    write_set w(s);
    const double* sc = s.scalars;
    switch (kernel) {
    case 1:
    case 7:
    case 11:
    case 12:
        w.elements(s.x, n);
        break;
    case 2:
        w.elements(&s.x[n + 1], kernel_2_top(n) - n);
        break;
    case 3:
        w.elements(&sc[scalar::q], 1);
        break;
    case 4:
        w.elements(&s.x[5], 1);
        w.elements(&s.x[405], 1);
        w.elements(&s.x[805], 1);
        break;
    case 5:
        w.elements(&s.x[1], n - 1);
        break;
    case 6:
        w.elements(&s.w[1], n - 1);
        break;
    case 8:
        w.elements(&s.du1[1], n - 1);
        w.elements(&s.du2[1], n - 1);
        w.elements(&s.du3[1], n - 1);
        w.block(s.u1[1], 1, n - 1, 1, 2);
        w.block(s.u2[1], 1, n - 1, 1, 2);
        w.block(s.u3[1], 1, n - 1, 1, 2);
        break;
    case 9:
        w.block(s.px, 0, n - 1, 0, 0);
        break;
    case 10:
        w.block(s.px, 0, n - 1, 4, 13);
        break;
    case 13:
        w.block(s.p, 0, n - 1, 0, 3);
        w.block(s.h, 0, 63, 0, 63);
        break;
    case 14:
        for (const double* a : {s.vx, s.xx, s.xi, s.ex1, s.dex1, s.rx}) {
            w.elements(a, n);
        }
        w.elements(s.ix, n);
        w.elements(s.ir, n);
        w.elements(s.rh, 2048);
        break;
    case 15:
        w.block(s.vy, 1, 6, 1, n - 1);
        w.block(s.vs, 1, 5, 1, n - 1);
        w.elements(&sc[scalar::r], 1);
        w.elements(&sc[scalar::s], 1);
        w.elements(&sc[scalar::t], 1);
        break;
    case 16:
        break;
    case 17:
        w.elements(&s.vxnd[1], n - 1);
        w.elements(&s.vxne[1], n - 1);
        w.elements(&s.ve3[1], n - 1);
        w.elements(&sc[scalar::xnm], 1);
        break;
    case 18:
        w.block(s.za, 1, 5, 1, n - 1);
        w.block(s.zb, 1, 5, 1, n - 1);
        w.block(s.zu, 1, 5, 1, n - 1);
        w.block(s.zv, 1, 5, 1, n - 1);
        w.block(s.zr, 1, 5, 1, n - 1);
        w.block(s.zz, 1, 5, 1, n - 1);
        w.elements(&sc[scalar::t], 1);
        w.elements(&sc[scalar::s], 1);
        break;
    case 19:
        w.elements(s.b5, n);
        w.elements(&sc[scalar::stb5], 1);
        break;
    case 20:
        w.elements(s.x, n);
        w.elements(&s.xx[1], n);
        break;
    case 21:
        w.block(s.px, 0, n - 1, 0, 24);
        break;
    case 22:
        w.elements(&sc[scalar::expmax], 1);
        w.elements(&s.u[n - 1], 1);
        w.elements(s.y, n);
        w.elements(s.w, n);
        break;
    case 23:
        w.block(s.za, 1, 5, 1, n - 1);
        break;
    case 24:
        w.elements(&s.x[n / 2], 1);
        break;
    }
    return w;
}

TEST(KernelWrites, EveryKernelWritesOnlyItsDocumentedElements) {
    for (const suite_instance& instance : suite_instances) {
        suite_records records;
        for (int pass = 0; pass < 3; ++pass) {
            for (int k = 1; k <= 24; ++k) {
                SCOPED_TRACE(std::string(instance.name) + " pass " + std::to_string(pass) +
                             " kernel " + std::to_string(k));
                records.set_up(instance, pass, k);
                const std::vector<unsigned char> before = records.space_bytes();
                records.run(instance, k, 1);
                const std::vector<unsigned char> after = records.space_bytes();

                const write_set allowed =
                    documented_writes(*records.space, k, loop_length_of(pass, k));
                std::size_t changed = 0;
                std::size_t stray = sizeof(kernel_space);
                for (std::size_t i = 0; i < after.size(); ++i) {
                    if (after[i] != before[i]) {
                        ++changed;
                        if (!allowed.allows(i) && stray == sizeof(kernel_space)) {
                            stray = i;
                        }
                    }
                }
                EXPECT_EQ(stray, sizeof(kernel_space)) << "first byte changed outside the set";
                // Kernel 16 writes only timing fields; kernel 24's only data write repeats
                // what the initialisation already planted.
                if (k != 16 && k != 24) {
                    EXPECT_GT(changed, 0u);
                }
            }
        }
    }
}

TEST(KernelRepetitions, OnlyKernelsThatReadTheirOwnResultsChangeInASecondRepetition) {
    const std::set<int> carries_over = {4, 10, 13, 14, 17, 18, 19, 21, 23};
    for (const suite_instance& instance : suite_instances) {
        suite_records records;
        for (int pass = 0; pass < 3; ++pass) {
            for (int k = 1; k <= 24; ++k) {
                SCOPED_TRACE(std::string(instance.name) + " pass " + std::to_string(pass) +
                             " kernel " + std::to_string(k));
                records.set_up(instance, pass, k);
                records.run(instance, k, 1);
                const std::vector<unsigned char> once = records.space_bytes();
                records.set_up(instance, pass, k);
                records.run(instance, k, 2);
                const std::vector<unsigned char> twice = records.space_bytes();
                EXPECT_EQ(records.timing->repetition_count, 2);
                if (carries_over.count(k) != 0) {
                    EXPECT_NE(first_difference(once, twice), sizeof(kernel_space));
                } else {
                    EXPECT_EQ(first_difference(once, twice), sizeof(kernel_space));
                }
            }
        }
    }
}

} // namespace
