#pragma once
// Every option the command line knows, with the number of values that follow it. The parser
// recognises an argument only through this table, and the hint for a mistyped argument
// draws its candidates from it, so an option declared here is both parsed and suggested.

#include <span>
#include <string_view>

struct known_option {
    const char* name;
    int value_count; // arguments after the option that belong to it
};

extern const std::span<const known_option> known_options;

// The entry whose name is the whole argument; null when there is none.
const known_option* find_known_option(std::string_view argument);
