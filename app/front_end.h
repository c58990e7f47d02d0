#pragma once

// Exit statuses of the program.
enum exit_status {
    EXIT_STATUS_OK = 0,
    EXIT_STATUS_FAILED = 1,    // the run or a report file failed
    EXIT_STATUS_BAD_INPUT = 2, // a command-line value is missing or out of range
};

// The whole program: options, echo, run, progress line, summary and report files.
int run_front_end(int argc, const char* const* argv);
