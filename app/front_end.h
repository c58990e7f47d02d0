#pragma once
// The program around its commands (app/commands.h): main calls run_program.

#include "records/exit_status.h"

// The whole program: the options, then the command they ask for. Nothing escapes it: memory
// exhaustion ends it with one error line and EXIT_STATUS_FAILED, and a failure of standard
// output is reported at the end, after the reports, with the same status.
exit_status run_front_end(int argc, const char* const* argv);

// run_front_end with the arguments of main, read as UTF-8 whatever the system's code page,
// and writes past a file size limit failing like writes to a full disk. When its console
// window closes with it (started from Explorer), it then names the files it wrote and waits
// for Enter.
exit_status run_program(int argc, char** argv);
