// The warning about ignored arguments: what it names, how many follow, why, the hint drawn
// from the option table, and hostile text shown visibly.

#include "app/ignored_arguments.h"
#include "app/option_table.h"
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The warning for a command line, or "" when parsing ignored nothing.
std::string warning_for(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"morvanic-benchmark"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int argc = static_cast<int>(argv.size());
    const parse_outcome outcome = parse_options(argc, argv.data());
    if (outcome.ignored_from == 0) {
        return "";
    }
    const ignored_because reason = outcome.action == parse_action::compare
                                       ? ignored_because::after_compare_files
                                       : ignored_because::not_an_option;
    return ignored_arguments_warning(argc, argv.data(), outcome.ignored_from, reason);
}

} // namespace

TEST(IgnoredArguments, EachCaseOfTheTableGetsItsWarning) {
    const struct {
        std::vector<const char*> arguments;
        const char* warning;
    } cases[] = {
        // Misspelled long options, also in the wrong case or with one dash or none.
        {{"--exprot-json", "r.json"},
         "ignoring \"--exprot-json\" and the 1 argument after it: not an option (did you mean "
         "--export-json?)"},
        {{"-t", "1", "--verison"},
         "ignoring \"--verison\": not an option (did you mean --version?)"},
        {{"-w", "--repaet", "3", "-j", "2"},
         "ignoring \"--repaet\" and the 3 arguments after it: not an option (did you mean "
         "--repeat?)"},
        {{"--comapre", "a", "b"},
         "ignoring \"--comapre\" and the 2 arguments after it: not an option (did you mean "
         "--compare?)"},
        {{"--ias", "x86-64"},
         "ignoring \"--ias\" and the 1 argument after it: not an option (did you mean --isa?)"},
        {{"--Export-JSON", "r.json"},
         "ignoring \"--Export-JSON\" and the 1 argument after it: not an option (did you mean "
         "--export-json?)"},
        {{"-version"}, "ignoring \"-version\": not an option (did you mean --version?)"},
        {{"help"}, "ignoring \"help\": not an option (did you mean --help?)"},
        {{"verison"}, "ignoring \"verison\": not an option (options start with \"-\")"},
        {{"-H"}, "ignoring \"-H\": not an option (did you mean -h?)"},
        {{"--t", "2"},
         "ignoring \"--t\" and the 1 argument after it: not an option (did you mean -t?)"},
        // Values attached to their option.
        {{"-t0.01"}, "ignoring \"-t0.01\": not an option (did you mean -t 0.01?)"},
        {{"-j=4", "-w"},
         "ignoring \"-j=4\" and the 1 argument after it: not an option (did you mean -j 4?)"},
        {{"--isa=x86-64"}, "ignoring \"--isa=x86-64\": not an option (did you mean --isa x86-64?)"},
        {{"--exprot-json=r.json"},
         "ignoring \"--exprot-json=r.json\": not an option (did you mean --export-json r.json?)"},
        {{"--help=yes"}, "ignoring \"--help=yes\": not an option (did you mean --help?)"},
        {{"-t="}, "ignoring \"-t=\": not an option (did you mean -t?)"},
        // Nothing close: options of a newer version, other letters, words.
        {{"--upload-to", "out"},
         "ignoring \"--upload-to\" and the 1 argument after it: not an option"},
        {{"-x"}, "ignoring \"-x\": not an option"},
        {{"-wt"}, "ignoring \"-wt\": not an option"},
        {{"--"}, "ignoring \"--\": not an option"},
        {{"-"}, "ignoring \"-\": not an option"},
        {{"-w", "2"}, "ignoring \"2\": not an option (options start with \"-\")"},
        {{"results", "-o", "r"},
         "ignoring \"results\" and the 2 arguments after it: not an option (options start with "
         "\"-\")"},
        // The fleet report's options are in the table too.
        {{"report", "d"},
         "ignoring \"report\" and the 1 argument after it: not an option (did you mean "
         "--report?)"},
        {{""}, "ignoring \"\": an empty argument is not an option"},
        {{"-c", "x", "", "-w"},
         "ignoring \"\" and the 1 argument after it: an empty argument is not an option"},
        // Parsing stops first, so a help option behind the stop is ignored too.
        {{"--verison", "-h"},
         "ignoring \"--verison\" and the 1 argument after it: not an option (did you mean "
         "--version?)"},
        // --compare takes two files and nothing else, options included.
        {{"--compare", "a.json", "b.json", "-o", "r"},
         "ignoring \"-o\" and the 1 argument after it: --compare reads nothing after its two "
         "files"},
        // Hostile text, shown as texts from files are: controls (C0, DEL, C1) as \uNNNN,
        // bytes that are not UTF-8 as \xNN; other characters stay.
        {{"--\x1b[2Jx\x7f"}, "ignoring \"--\\u001b[2Jx\\u007f\": not an option"},
        {{"-c\x07", "\xc2\x9b"
                    "2J"},
         "ignoring \"-c\\u0007\" and the 1 argument after it: not an option (did you mean -c "
         "\\u0007?)"},
        {{"\xc2\x9b"
          "2J\xff\xe6\x97"},
         "ignoring \"\\u009b2J\\xff\\xe6\\x97\": not an option (options start with \"-\")"},
        {{"\xc3\xb6\xe6\x97\xa5\n"},
         "ignoring \"\xc3\xb6\xe6\x97\xa5\\u000a\": not an option (options start with \"-\")"},
        // Nothing ignored.
        {{}, ""},
        {{"-t", "1", "-w", "--isa", "auto", "--export-json", "r.json"}, ""},
        {{"-h", "--bogus"}, ""},
        {{"--version", "--bogus"}, ""},
        {{"--compare", "a.json", "b.json"}, ""},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const char* argument : c.arguments) {
            label += std::string("[") + argument + "]";
        }
        EXPECT_EQ(warning_for(c.arguments), c.warning) << label;
    }
}

TEST(IgnoredArguments, EveryOptionOfTheTableIsSuggestedForItsSlips) {
    // Whatever option the table gains is a candidate, and no two are so alike that a swap
    // of two letters of one suggests the other.
    for (const option_row& option : option_rows) {
        const std::string name = option.name;
        if (name.size() >= 5) {
            std::string swapped = name;
            std::swap(swapped[3], swapped[4]);
            EXPECT_EQ(nearest_option(swapped), name) << swapped;
        }
        EXPECT_EQ(nearest_option(name + "=v"), option.value_count != 0 ? name + " v" : name);
    }
}
