#pragma once

// Exit statuses of the program.
enum exit_status {
    EXIT_STATUS_OK = 0,
    EXIT_STATUS_FAILED = 1,    // the run, a report file, standard output or memory failed
    EXIT_STATUS_BAD_INPUT = 2, // a command-line value is missing or out of range
};

// The whole program: options, echo, destination check, run, progress line, summary and
// report files, with arguments in UTF-8. Nothing escapes it: memory exhaustion ends it with
// one error line and EXIT_STATUS_FAILED, and a failure of standard output is reported at the
// end, after the reports, with the same status.
int run_front_end(int argc, const char* const* argv);

// run_front_end with the arguments of main, read as UTF-8 whatever the system's code page,
// and writes past a file size limit failing like writes to a full disk.
int run_program(int argc, char** argv);
