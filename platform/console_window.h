#pragma once
// Whether the program's console window closes with the program before anyone has read it: a
// console program started from Explorer gets a window of its own, which Windows closes the
// moment the program ends. There, and only there, the program waits for Enter at the end.

namespace platform {

// What the system says about the process's console.
struct console_facts {
    // Processes attached to the console, this one among them (GetConsoleProcessList); 0 when
    // the process has no console or the count is unknown. 1: the console is this process's
    // alone, made for it when it started; a shell that started it would be attached too.
    unsigned attached_processes = 0;
    bool input_is_console = false;  // standard input reads from the console, not a file or pipe
    bool output_is_console = false; // standard output and error both show on it
    bool window_visible = false;    // the console has a window that shows on a desktop
    // A batch job started the program: a batch scheduler (Slurm) or CI says so in the
    // environment, or it runs where no user sees a desktop (a service, a scheduled task run
    // whether a user is logged on or not).
    bool batch_job = false;
};

// True when the window closes with the program and someone is there to read it: the console
// is the program's alone, shows on a desktop, and both ends of it are the console, outside a
// batch job. A pure function of the facts.
bool wait_before_window_closes(const console_facts& facts);

// The facts of this process. On POSIX systems a terminal never closes with a program, so
// there they are those of no console.
console_facts read_console_facts();

} // namespace platform
