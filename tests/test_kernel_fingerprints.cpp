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

// The elements a kernel changed, from the record its set-up made out of the one before it.
// The kernels before matched the reference, so that record is the reference's too.
std::string changed_by_kernel(const suite_instance& instance, const run_configuration& c,
                              int kernel, const space_images& images) {
    auto set_up = std::make_unique<kernel_space>(*images[kernel - 1]);
    kernel_timing timing{};
    prepare_timing(&timing, c.pass, kernel);
    instance.initialise_kernel_data(set_up.get(), &timing, kernel);
    const std::string changed = differing_members(*set_up, *images[kernel]);
    return changed.empty() ? "nothing" : changed;
}

// One instance's run of one configuration against the reference.
struct pass_check {
    const suite_instance* instance;
    space_images images;
    int first_mismatch = 0; // the first kernel whose fingerprint differs; 0 when none does
    int mismatches = 0;
};

// Both instances first differ from the reference after the same kernel, with the same bytes.
bool same_fault(const pass_check& a, const pass_check& b) {
    const int k = a.first_mismatch;
    return k != 0 && b.first_mismatch == k &&
           first_differing_byte(*a.images[k], *b.images[k]) == sizeof(kernel_space);
}

// The first kernel whose fingerprint differs, with what the images tell about the member at
// fault. Where the other instance matches the reference, the first byte in which the two
// differ is the element at fault. Where both left the same bytes the fault is in both, and
// a hash cannot tell which value is wrong: the elements the kernel changed are then the
// candidates, in record order.
std::string first_mismatch_report(const run_configuration& c, const pass_check& own,
                                  const pass_check& other, const std::uint64_t* expected) {
    const int k = own.first_mismatch;
    const bool shared = same_fault(own, other);
    const std::string text =
        (shared ? std::string("both instances") : own.instance->name + std::string(" instance")) +
        ", " + describe(c) + ", after kernel " + std::to_string(k) + ": fingerprint " +
        hex(kernel_space_fingerprint(*own.images[k])) + ", reference " + hex(expected[k - 1]) +
        " (" + std::to_string(own.mismatches) + " of the pass's 24 kernels differ).\n";
    const std::string changed = "Kernel " + std::to_string(k) +
                                " changed (first element of each member): " +
                                changed_by_kernel(*own.instance, c, k, own.images) + ".";
    if (shared) {
        return text + "Both instances left the same bytes: the fault is in both. " + changed +
               " The first member that differs from the reference is among these, unless the "
               "kernel's set-up is at fault.";
    }
    const std::size_t apart = first_differing_byte(*own.images[k], *other.images[k]);
    if (apart == sizeof(kernel_space)) {
        return text + "The " + other.instance->name +
               " instance left the same bytes here, but differs from the reference after "
               "kernel " +
               std::to_string(other.first_mismatch) + " already. " + changed;
    }
    if (kernel_space_fingerprint(*other.images[k]) == expected[k - 1]) {
        return text + "The " + other.instance->name +
               " instance matches the reference here; this one differs from it first at " +
               space_element_at(apart) + ".";
    }
    return text + "Both instances differ from the reference and from each other, first at " +
           space_element_at(apart) + ". " + changed;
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

TEST(KernelFingerprints, EveryInstanceMatchesTheOutsideReferenceAfterEveryKernel) {
    const reference_file reference = read_reference();
    ASSERT_EQ(reference.problems, "");
    ASSERT_EQ(reference.rows, 288);
    ASSERT_EQ(reference.fingerprints.size(), 12u); // 2 multipliers × 2 group counts × 3 passes

    for (const auto& [c, expected] : reference.fingerprints) {
        // Every instance this machine runs; the unoptimized one comes last.
        std::vector<pass_check> checks(suite_instances.size());
        for (std::size_t i = 0; i < checks.size(); ++i) {
            pass_check& check = checks[i];
            check.instance = &suite_instances[i].get();
            check.images = run_pass(*check.instance, c);
            ASSERT_EQ(check.images.size(), 25u) << describe(c);
            for (int k = 24; k >= 1; --k) {
                if (kernel_space_fingerprint(*check.images[k]) != expected[k - 1]) {
                    check.first_mismatch = k;
                    ++check.mismatches;
                }
            }
        }
        // Each optimized instance is judged beside the unoptimized one; a fault they share is
        // reported once.
        const pass_check& unoptimized = checks.back();
        bool shared_reported = false;
        for (std::size_t i = 0; i + 1 < checks.size(); ++i) {
            if (same_fault(checks[i], unoptimized)) {
                if (!shared_reported) {
                    ADD_FAILURE() << first_mismatch_report(c, checks[i], unoptimized,
                                                           expected.data());
                }
                shared_reported = true;
            } else if (checks[i].first_mismatch != 0) {
                ADD_FAILURE() << first_mismatch_report(c, checks[i], unoptimized, expected.data());
            }
        }
        if (!shared_reported && unoptimized.first_mismatch != 0) {
            ADD_FAILURE() << first_mismatch_report(c, unoptimized, checks.front(), expected.data());
        }
    }
}
