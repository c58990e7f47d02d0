// Both compiled instances against an outside reference: the fingerprint of the whole data
// space after every kernel of every pass, for four small run configurations, computed by a
// model of the kernel arithmetic written apart from this code base. The instances are
// compared with each other elsewhere; a fault compiled into both of them (a loop bound, a
// regrouped expression) shows only here.

#include "kernels/fingerprint.h"
#include "tests/kernel_space_members.h"
#include "tests/kernel_suite_instances.h"

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <compare>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct run_configuration {
    int multiplier;
    int groups;
    int pass;
    auto operator<=>(const run_configuration&) const = default;
};

std::string describe(const run_configuration& c) {
    return "multiplier " + std::to_string(c.multiplier) + ", groups " + std::to_string(c.groups) +
           ", pass " + std::to_string(c.pass);
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// The reference table: for each configuration, the fingerprint after kernel k at [k - 1].
struct reference_file {
    std::map<run_configuration, std::array<std::uint64_t, 24>> fingerprints;
    int rows = 0;
    std::string problems; // lines that could not be read, or that repeat a row
};

reference_file read_reference() {
    reference_file reference;
    const std::filesystem::path path =
        std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR) / "kernel-fingerprints.tsv";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reference.problems = "cannot read " + path.string();
        return reference;
    }
    std::string line;
    std::getline(in, line);
    if (line != "multiplier\tgroups\tpass\tkernel\tfnv1a64") {
        reference.problems = "unexpected header: " + line;
        return reference;
    }
    std::map<run_configuration, std::array<bool, 24>> seen;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        run_configuration c{};
        int kernel = 0;
        std::string digits;
        fields >> c.multiplier >> c.groups >> c.pass >> kernel >> digits;
        const bool valid = fields && c.pass >= 0 && c.pass <= 2 && kernel >= 1 && kernel <= 24 &&
                           digits.size() == 16 &&
                           digits.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!valid || seen[c][kernel - 1]) {
            reference.problems +=
                "\n  " + std::string(valid ? "repeated: " : "unreadable: ") + line;
            continue;
        }
        seen[c][kernel - 1] = true;
        reference.fingerprints[c][kernel - 1] = std::stoull(digits, nullptr, 16);
        ++reference.rows;
    }
    return reference;
}

using space_images = std::vector<std::unique_ptr<kernel_space>>;

struct image_recorder {
    const kernel_space* space;
    int pass;
    space_images images;
};

// setup_kernel calls the hook for kernel k before it refills the data, so the record then
// still holds what kernel k - 1 left.
void keep_previous_kernel(void* user_data, int kernel, int pass) {
    auto* recorder = static_cast<image_recorder*>(user_data);
    EXPECT_EQ(pass, recorder->pass);
    if (kernel > 1) {
        recorder->images.push_back(std::make_unique<kernel_space>(*recorder->space));
    }
}

// One pass of the sequence made the way the reference rows were: fresh zero-filled records,
// the configuration's repetition multiplier and group count for every kernel, and the run
// through run_kernels with a progress hook. images[k] is the record after kernel k;
// images[0] is the zero-filled record that kernel 1's set-up starts from.
space_images run_pass(const suite_instance& instance, const run_configuration& c) {
    auto space = std::make_unique<kernel_space>();
    auto timing = std::make_unique<kernel_timing>();
    suite_params params{};
    timing->pass_index = c.pass;
    timing->repetition_multiplier = c.multiplier;
    for (int k = 1; k <= 24; ++k) {
        timing->group_counts[c.pass][k] = c.groups;
    }
    timing->group_count = 0;

    image_recorder recorder{space.get(), c.pass, {}};
    recorder.images.push_back(std::make_unique<kernel_space>(*space));
    const kernel_progress_hook hook{&recorder, keep_previous_kernel};
    instance.run_kernels(space.get(), timing.get(), &params, &hook);
    recorder.images.push_back(std::make_unique<kernel_space>(*space));
    return std::move(recorder.images);
}

// What the images tell about the first kernel whose fingerprint differs. The kernels before
// it matched, so its set-up started from the reference's record. If the other instance
// matches the reference there, the first byte in which the two differ is the element at
// fault. If both left the same bytes, the fault is in both and a hash cannot say which
// value is wrong: the elements the kernel changed from the data its set-up gave it are
// then the candidates, in record order.
std::string diagnose(const suite_instance& instance, const run_configuration& c, int kernel,
                     const space_images& own, const space_images& other, bool other_matches) {
    const std::size_t apart = first_differing_byte(*own[kernel], *other[kernel]);
    if (apart != sizeof(kernel_space) && other_matches) {
        return "The other instance matches the reference; this one differs from it first at " +
               space_element_at(apart) + ".";
    }
    std::string text;
    if (apart != sizeof(kernel_space)) {
        text = "The two instances differ from each other too, first at " + space_element_at(apart) +
               ". ";
    } else {
        text = "Both instances left the same bytes: the fault is in both. ";
    }
    auto set_up = std::make_unique<kernel_space>(*own[kernel - 1]);
    kernel_timing timing{};
    prepare_timing(&timing, c.pass, kernel);
    instance.initialise_kernel_data(set_up.get(), &timing, kernel);
    const std::string changed = differing_members(*set_up, *own[kernel]);
    return text + "From the data its set-up gave it, kernel " + std::to_string(kernel) +
           " changed (first element of each member): " + (changed.empty() ? "nothing" : changed) +
           ". The first member that differs from the reference is among these, unless the "
           "set-up itself is wrong.";
}

} // namespace

TEST(KernelFingerprints, HashIsTheStandard64BitFnv1a) {
    // Published test vectors of the hash.
    const struct {
        std::string_view text;
        std::uint64_t hash;
    } vectors[] = {
        {"", 0xcbf29ce484222325u}, {"a", 0xaf63dc4c8601ec8cu}, {"foobar", 0x85944171f73967e8u}};
    for (const auto& v : vectors) {
        EXPECT_EQ(fnv1a64(std::as_bytes(std::span(v.text))), v.hash) << '"' << v.text << '"';
    }
}

TEST(KernelFingerprints, BothInstancesMatchTheOutsideReferenceAfterEveryKernel) {
    const reference_file reference = read_reference();
    ASSERT_EQ(reference.problems, "");
    ASSERT_EQ(reference.rows, 288);
    ASSERT_EQ(reference.fingerprints.size(), 12u); // 2 multipliers × 2 group counts × 3 passes

    for (const auto& [c, expected] : reference.fingerprints) {
        space_images images[2];
        int first_mismatch[2] = {0, 0};
        int mismatches[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            images[i] = run_pass(suite_instances[i], c);
            ASSERT_EQ(images[i].size(), 25u) << describe(c);
            for (int k = 24; k >= 1; --k) {
                if (kernel_space_fingerprint(*images[i][k]) != expected[k - 1]) {
                    first_mismatch[i] = k;
                    ++mismatches[i];
                }
            }
        }
        for (int i = 0; i < 2; ++i) {
            const int k = first_mismatch[i];
            if (k == 0) {
                continue;
            }
            const int other = 1 - i;
            const bool other_matches =
                kernel_space_fingerprint(*images[other][k]) == expected[k - 1];
            ADD_FAILURE() << suite_instances[i].name << " instance, " << describe(c)
                          << ", after kernel " << k << ": fingerprint "
                          << hex(kernel_space_fingerprint(*images[i][k])) << ", reference "
                          << hex(expected[k - 1]) << " (" << mismatches[i]
                          << " of the pass's 24 kernels differ)\n"
                          << diagnose(suite_instances[i], c, k, images[i], images[other],
                                      other_matches);
        }
    }
}
