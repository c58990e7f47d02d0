#pragma once
// The commands of the program, one row each: the parse action that asks for it and its entry.

#include "app/command.h"

#include <span>

struct command_row {
    parse_action action;
    command_entry entry;
};

extern const std::span<const command_row> command_rows;

// Parses the arguments and runs the command they ask for; an option value out of range is
// one error line and EXIT_STATUS_BAD_INPUT. May throw std::bad_alloc.
exit_status run_command_line(int argc, const char* const* argv);
