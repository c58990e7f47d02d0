#pragma once
// The warning about the arguments that option parsing ignored: which, how many, why, and
// the known option that the first of them most likely meant.

#include "app/command.h"

#include <string>
#include <string_view>

enum class ignored_because {
    not_an_option,       // parsing stopped at it; the run goes on with what came before
    after_compare_files, // --compare reads its two files and nothing after them
};

// The warning text, one line without the program's prefix or a line end, about argv[first]
// and the arguments after it.
std::string ignored_arguments_warning(int argc, const char* const* argv, int first,
                                      ignored_because reason);

// The known option (app/option_table.h) that the argument most likely meant, with a value
// attached to it set apart: "--export-json" for "--exprot-json", "-t 0.01" for "-t0.01",
// "--isa x86-64" for "--isa=x86-64". Empty when no option is close.
std::string nearest_option(std::string_view argument);

// One warning line on standard error about the arguments that parsing ignored, if any.
// Standard output is flushed first, so that on a shared terminal or file the line follows what
// came before it.
void warn_about_ignored_arguments(const command_line& line, ignored_because reason);
