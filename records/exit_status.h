#pragma once
// Exit statuses of the program, for every layer that decides one.

enum exit_status {
    EXIT_STATUS_OK = 0,
    EXIT_STATUS_FAILED = 1,    // the run, a report file, standard output or memory failed
    EXIT_STATUS_BAD_INPUT = 2, // a command-line value is missing or out of range
    // --time-limit passed before the run ended: too slow to finish, nothing written
    EXIT_STATUS_TIME_LIMIT = 3,
};
