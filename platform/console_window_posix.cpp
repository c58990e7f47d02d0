// POSIX implementation: a terminal belongs to the shell or the terminal program that started
// the process and outlives it, so its window never closes with the program.

#include "platform/console_window.h"

namespace platform {

console_facts read_console_facts() {
    return {};
}

} // namespace platform
