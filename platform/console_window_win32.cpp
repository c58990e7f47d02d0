// Windows implementation: the console's process list, the standard handles, the console
// window and the window station, and the batch schedulers' variables.

#include "platform/console_window.h"
#include "platform/host_environment.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

bool is_console_handle(DWORD which) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A service, or a scheduled task run whether a user is logged on or not, runs on a window
// station that no user sees.
bool on_invisible_window_station() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    return station != nullptr &&
           GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) == 0;
}

bool scheduler_environment() {
    std::string value;
    return environment_value("SLURM_JOB_ID", &value) || environment_value("CI", &value);
}

} // namespace

console_facts read_console_facts() {
    console_facts facts;
    DWORD processes[2] = {};
    facts.attached_processes = GetConsoleProcessList(processes, 2);
    facts.input_is_console = is_console_handle(STD_INPUT_HANDLE);
    facts.output_is_console =
        is_console_handle(STD_OUTPUT_HANDLE) && is_console_handle(STD_ERROR_HANDLE);
    const HWND window = GetConsoleWindow();
    facts.window_visible = window != nullptr && IsWindowVisible(window);
    facts.batch_job = on_invisible_window_station() || scheduler_environment();
    return facts;
}

} // namespace platform
