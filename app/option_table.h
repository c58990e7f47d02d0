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
#include <vector>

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

// The groups of the help, in the order it lists them.
enum class option_group { running, results_files, comparing, fleet_report, other };

// What an option's values are, for the shell to complete them.
enum class value_kind {
    none,   // no value
    text,   // a number or a text: nothing to complete
    file,   // file names
    folder, // directory names
    path,   // files or directories
    choice, // one of the row's choices
};

// The words an option takes as its value, for --mode, --isa and the like; empty for others.
using option_choices = std::vector<std::string> (*)();

// What the help, the manual page and the completion say about an option.
struct option_help {
    option_group group = option_group::other;
    // Its values as the help writes them after the name ("<file>", "<dir|file>..."); null for
    // an option without values, or one with choices, which are listed instead.
    const char* values = nullptr;
    // What it does, one short line without a full stop. Required: the table does not compile
    // with a row that lacks it.
    const char* text = nullptr;
    const char* default_value = nullptr; // "[default ...]" of the help; null: none to state
    value_kind kind = value_kind::none;
    option_choices choices = nullptr; // with value_kind::choice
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
    option_help help;
};

extern const std::span<const option_row> option_rows;

// The row whose name is the whole argument; null when there is none.
const option_row* find_option_row(std::string_view argument);

// How the help writes a row's values: its values text, or its choices joined by "|"
// ("manual|full|workstation"); empty for an option without values.
std::string help_values(const option_row& row);

// The heading of a group in the help and the manual page ("Fleet report").
const char* option_group_title(option_group group);
