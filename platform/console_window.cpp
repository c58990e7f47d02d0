/*
 * Judges only the facts passed in; default ones, with count 0, give false.
 */
#include "platform/console_window.h"

namespace platform {

bool wait_before_window_closes(const console_facts& facts) {
    return facts.attached_processes == 1 && facts.input_is_console && facts.output_is_console &&
           facts.window_visible && !facts.batch_job;
}

} // namespace platform
