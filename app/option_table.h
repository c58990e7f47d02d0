#pragma once
// Every option of the command line, one row each: its name, the arguments that belong to it,
// its line in the usage text and the code that stores its values. The parser walks this
// table and nothing else, the usage text is made from it, and the hint for a mistyped
// argument draws its candidates from it, so an option added here is parsed, listed and
// suggested.

#include "app/options.h"

#include <span>
#include <string>
#include <string_view>

// value_count of an option that takes every argument up to the next option, at least one.
constexpr int VALUES_UP_TO_NEXT_OPTION = -1;

// Stores an option's values into the outcome. Returns the error line when a value is out of
// range (the outcome then goes unused), empty otherwise.
using option_store = std::string (*)(std::span<const char* const> values, parse_outcome& outcome);

enum class after_option {
    parse_on,        // the next argument is parsed
    stop,            // the option acts at once; the arguments after it are not looked at
    stop_and_ignore, // the option acts at once; the arguments after it are named as ignored
};

struct option_row {
    const char* name = "";
    int value_count =
        0; // arguments after the option that belong to it, or VALUES_UP_TO_NEXT_OPTION
    // What the values are, for the error line when they are missing: "option <name> needs
    // <values_text>". Null: "a value".
    const char* values_text = nullptr;
    // Its line in the usage text of -h, or null: the usage text lists the original options.
    const char* usage_line = nullptr;
    option_store store = nullptr;
    // Whether parsing goes on after the option.
    after_option then = after_option::parse_on;
    // The option that this one only means something with ("--report"), or null.
    const char* only_with = nullptr;
    // The option that this one does nothing with ("--report" for an option of a run, which
    // the fleet report does not run), or null: given together, the line is refused rather
    // than the option silently dropped.
    const char* not_with = nullptr;
};

extern const std::span<const option_row> option_rows;

// The row whose name is the whole argument; null when there is none.
const option_row* find_option_row(std::string_view argument);
