/*
 * Runs one suite instance through all its passes and keeps a fingerprint of the data space after
 * each kernel, so that two instances can be compared kernel by kernel. A kernel's fingerprint is
 * taken by the progress hook when the next kernel is set up, and the last one's after the run has
 * returned. first_difference then walks two such tables in the same order.
 */
#include "benchmark/verification.h"

#include "kernels/fingerprint.h"

#include <memory>
#include <new>

namespace {

struct fingerprint_recorder {
    const kernel_space* space;
    instance_fingerprints* fingerprints;
};

// Called as each kernel is set up, before its data are refilled: the space still holds
// what the kernel before it left.
void fingerprint_previous_kernel(void* user_data, int kernel, int pass) {
    const auto* recorder = static_cast<const fingerprint_recorder*>(user_data);
    // Kernels count from 1, so the call for kernel 1 has nothing to file. The call for kernel 2
    // files kernel 1's fingerprint at index 0.
    if (kernel >= 2) {
        recorder->fingerprints->values[pass][kernel - 2] =
            kernel_space_fingerprint(*recorder->space);
    }
}

} // namespace

bool fingerprint_instance(const suite_instance& instance, instance_fingerprints* fingerprints) {
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        // Fresh, zero-filled records for every pass: nothing carries over.
        std::unique_ptr<kernel_space> space(new (std::nothrow) kernel_space{});
        std::unique_ptr<kernel_timing> timing(new (std::nothrow) kernel_timing{});
        if (space == nullptr || timing == nullptr) {
            return false;
        }
        suite_params params{};
        timing->pass_index = pass;
        timing->repetition_multiplier = VERIFICATION_REPETITION_MULTIPLIER;
        for (int kernel = 1; kernel <= KERNEL_COUNT; ++kernel) {
            timing->group_counts[pass][kernel] = VERIFICATION_GROUP_COUNT;
        }
        timing->group_count = 0;

        fingerprint_recorder recorder{space.get(), fingerprints};
        const kernel_progress_hook hook{&recorder, fingerprint_previous_kernel};
        instance.run_kernels(space.get(), timing.get(), &params, &hook);
        // No setup follows the last kernel, so the hook cannot file it.
        fingerprints->values[pass][KERNEL_COUNT - 1] = kernel_space_fingerprint(*space);
    }
    return true;
}

kernel_position first_difference(const instance_fingerprints& a, const instance_fingerprints& b) {
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        for (int kernel = 1; kernel <= KERNEL_COUNT; ++kernel) {
            if (a.values[pass][kernel - 1] != b.values[pass][kernel - 1]) {
                return {pass, kernel};
            }
        }
    }
    return {-1, 0};
}
