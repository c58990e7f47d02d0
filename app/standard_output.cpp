/*
 * Keeps the reason of the first failure of standard output; later ones leave it unchanged.
 */
#include "app/standard_output.h"

#include <cerrno>
#include <cstdio>

namespace {

int first_failure = 0;

} // namespace

void note_standard_output_failure(int reason) {
    if (first_failure == 0) {
        // Zero stands for no failure, so a failure without a reason becomes EIO.
        first_failure = reason != 0 ? reason : EIO;
    }
}

void note_standard_output_state() {
    if (std::ferror(stdout)) {
        note_standard_output_failure(errno);
    }
}

int standard_output_failure() {
    // Keeps an older errno from passing as the flush's reason.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        note_standard_output_failure(errno);
    }
    return first_failure;
}
