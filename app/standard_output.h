#pragma once
// Failures of standard output (a full disk, a closed device) do not stop the run: the
// reports still carry the results. They are noted where they happen, with the reason of the
// first one, and reported once at the end.

// Notes a failure that standard output's error indicator shows, with errno as its reason,
// unless one has been noted already. Called after each group of writes; the writers run one
// after another (a worker's progress lines end before the main thread writes again).
void note_standard_output_state();

// Notes a failure of standard output that its error indicator does not show.
void note_standard_output_failure(int reason);

// Flushes standard output and returns the errno value of its first failure, or 0 when every
// write and flush succeeded.
int standard_output_failure();
