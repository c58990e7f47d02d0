// Command-line parsing: whole-argument matching, override order, the stop at the first argument
// that is no option, bad values.

#include "app/commands.h"
#include "app/option_table.h"
#include "app/options.h"
#include "platform/file_system.h"
#include "platform/processor_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One command line without the program name, and the values the parsed parameters must hold
// afterwards. A row states the five fields in full, so a field the arguments leave alone is
// checked against its default too.
struct option_case {
    std::vector<const char*> arguments;
    const char* report_name;
    double time_per_kernel;
    int execution_mode;
    int core_count;
    const char* comment; // nullptr: none given
};

} // namespace

// Malformed numbers for -j and -t are part of the expected behaviour here: the leading number
// counts and the rest is dropped, so "12abc" gives 12 cores, "0.25s" gives 0.25, and a word such
// as "many" or "fast" gives 0. The options --repeat and --time-limit are stricter and refuse such
// text, as the table of refused values shows.
TEST(Options, ParsesEachCaseOfTheTable) {
    // The order of -t and -w matters because -t sets two fields, the time and manual mode, while
    // -w sets only the mode. "-t 2 -w" therefore ends in workstation mode with 2.0 seconds kept,
    // and "-w -t 2" ends in manual mode. The value 4096 for -j is the largest accepted; 4097 is
    // among the refused ones below.
    const option_case cases[] = {
        {{}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"-o", "a"}, "a", 0.5, MODE_FULL, 0, nullptr},
        {{"-t", "2"}, "morvanic-benchmark-report", 2.0, MODE_MANUAL, 0, nullptr},
        {{"-t", "2", "-w"}, "morvanic-benchmark-report", 2.0, MODE_WORKSTATION, 0, nullptr},
        {{"-w", "-t", "2"}, "morvanic-benchmark-report", 2.0, MODE_MANUAL, 0, nullptr},
        // --mode names the plan; like -t and -w, the later one wins.
        {{"-t", "0.1", "--mode", "full"}, "morvanic-benchmark-report", 0.1, MODE_FULL, 0, nullptr},
        {{"--mode", "full", "-t", "0.1"},
         "morvanic-benchmark-report",
         0.1,
         MODE_MANUAL,
         0,
         nullptr},
        {{"-t", "0.1", "--mode", "workstation"},
         "morvanic-benchmark-report",
         0.1,
         MODE_WORKSTATION,
         0,
         nullptr},
        {{"-w", "--mode", "manual"}, "morvanic-benchmark-report", 0.5, MODE_MANUAL, 0, nullptr},
        {{"-j", "3"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 3, nullptr},
        {{"-j", "0"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"-j", "many"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"-j", "12abc"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 12, nullptr},
        {{"-j", "4096"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 4096, nullptr},
        {{"-t", "fast"}, "morvanic-benchmark-report", 0.0, MODE_MANUAL, 0, nullptr},
        {{"-t", "0.25s"}, "morvanic-benchmark-report", 0.25, MODE_MANUAL, 0, nullptr},
        {{"-t", "-0"}, "morvanic-benchmark-report", 0.0, MODE_MANUAL, 0, nullptr},
        {{"-c", "hello"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, "hello"},
        {{"-c", ""}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, ""},
        {{"-o", "a", "-o", "b"}, "b", 0.5, MODE_FULL, 0, nullptr},
        // The first unrecognised argument ends parsing; everything after it is ignored.
        {{"-o", "a", "-x", "-w"}, "a", 0.5, MODE_FULL, 0, nullptr},
        {{"foo", "-h"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"", "-w"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        // Options are whole arguments: no prefixes, no attached values, no long forms.
        {{"-wx"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"-j4"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"--help=yes"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        {{"-H"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, nullptr},
        // A value is taken as it is, even when it looks like an option.
        {{"-o", "-w"}, "-w", 0.5, MODE_FULL, 0, nullptr},
        {{"-c", "-h"}, "morvanic-benchmark-report", 0.5, MODE_FULL, 0, "-h"},
    };
    for (const option_case& c : cases) {
        // The program name takes position 0, as in main, so the options start at index 1. The
        // vector has no null pointer after its last argument, unlike the argv of main, so the
        // parser must rely on the count alone to find the end.
        std::vector<const char*> argv{"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        // The brackets keep empty arguments visible in a failure message: the row with an empty
        // argument and -w prints as "[][-w]".
        std::string label;
        for (const char* argument : c.arguments) {
            label += std::string("[") + argument + "]";
        }
        // An unrecognised argument is not an error: the rows with "-x" or "foo" must still ask for
        // a run, with whatever was parsed before it. The assertion leaves the whole test on a
        // mismatch, so the rows after a failing one are not tried.
        ASSERT_EQ(outcome.action, parse_action::run) << label;
        EXPECT_STREQ(outcome.params.report_name, c.report_name) << label;
        // The comparison is exact, without a tolerance. It holds for values such as 0.1 only if
        // the parser rounds the text to the same double as the compiler does for the literal.
        EXPECT_EQ(outcome.params.time_per_kernel, c.time_per_kernel) << label;
        // Negative zero compares equal to 0.0, so the line above would let it through. The row "-t
        // -0" needs this sign check to prove that the stored time is plain zero.
        EXPECT_FALSE(std::signbit(outcome.params.time_per_kernel)) << label;
        EXPECT_EQ(outcome.params.execution_mode, c.execution_mode) << label;
        EXPECT_EQ(outcome.params.core_count, c.core_count) << label;
        // No comment and an empty comment are different results: without -c the pointer stays
        // null, while -c followed by an empty argument must give an empty string.
        if (c.comment == nullptr) {
            EXPECT_EQ(outcome.params.comment, nullptr) << label;
        } else {
            EXPECT_STREQ(outcome.params.comment, c.comment) << label;
        }
    }
}

// Help counts only if parsing gets as far as the option. The last line has "-x" after --help,
// which is never reached, whereas "foo -h" in the table above stops at "foo" and runs.
TEST(Options, HelpWinsWhereverItIsReached) {
    // The first element spells out its type because a list made only of nested braces gives the
    // compiler nothing to deduce the element type from. The later elements convert to that type.
    for (auto arguments : {std::vector<const char*>{"-h"},
                           {"--help"},
                           {"-c", "hello", "-h"},
                           {"-j", "3", "-w", "--help", "-x"}}) {
        std::vector<const char*> argv{"morvanic-benchmark"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(parse_options(static_cast<int>(argv.size()), argv.data()).action,
                  parse_action::show_usage);
    }
}

// A refused line must give the bad_input action and a message that names the option at fault.
// Several rows sit just outside a limit: 4097 cores, 0 and 101 repeats, and a label one byte too
// long.
TEST(Options, RefusesMissingAndOutOfRangeValues) {
    // One byte over the limit; a label of exactly MAX_LABEL_BYTES is accepted in the fleet options
    // test below. The table keeps a pointer into this string, so the string has to be declared
    // before the table and stay unchanged.
    const std::string too_long_label(MAX_LABEL_BYTES + 1, 'x');
    // The message part is the option's own name. In a line such as "-w -j" it shows that the blame
    // falls on -j, which lacks its value, and not on the valid option before it.
    struct bad_case {
        std::vector<const char*> arguments;
        const char* message_part;
    };
    // Two rows are about overflow rather than plain range: "1e999" is too large for a double, and
    // the twenty digits given to -j do not fit in 64 bits. Both must be refused, not clamped to a
    // limit or wrapped around to a small number.
    const bad_case cases[] = {
        {{"-o"}, "-o"},
        // Without a file name the reports would be the hidden files ".html" and ".txt".
        {{"-o", ""}, "-o"},
        {{"-o", "some/dir/"}, "-o"},
        {{"-o", "/"}, "-o"},
        {{"-c"}, "-c"},
        {{"-w", "-j"}, "-j"},
        {{"-t"}, "-t"},
        {{"-t", "-1"}, "-t"},
        {{"-t", "-0.001"}, "-t"},
        {{"-t", "inf"}, "-t"},
        {{"-t", "-INFINITY"}, "-t"},
        {{"-t", "nan"}, "-t"},
        {{"-t", "1e999"}, "-t"},
        {{"-j", "-1"}, "-j"},
        {{"-j", "4097"}, "-j"},
        {{"-j", "99999999999999999999"}, "-j"},
        // The refusal comes from the value itself, even when a help option follows.
        {{"-j", "-3", "-h"}, "-j"},
        {{"--export-json"}, "--export-json"},
        {{"--export-json", ""}, "--export-json"},
        {{"--export-json", "out/"}, "--export-json"},
        {{"--compare", "a.json"}, "--compare"},
        {{"--repeat"}, "--repeat"},
        {{"--repeat", "0"}, "--repeat"},
        {{"--repeat", "101"}, "--repeat"},
        {{"--repeat", "-2"}, "--repeat"},
        {{"--repeat", "three"}, "--repeat"},
        {{"--repeat", "3x"}, "--repeat"},
        {{"--repeat", ""}, "--repeat"},
        {{"--isa"}, "--isa"},
        {{"--isa", "x86-64-v5"}, "--isa"},
        {{"--isa", "avx"}, "--isa"},
        {{"--isa", "x86-64-v2"}, "--isa"},
        {{"--isa", "AUTO"}, "--isa"},
        {{"--isa", ""}, "--isa"},
        {{"--results-dir"}, "--results-dir"},
        {{"--results-dir", ""}, "--results-dir"},
        // A label is matched by scripts and aligned in tables: refused, never altered.
        {{"--label"}, "--label"},
        {{"--label", ""}, "--label"},
        {{"--label", "n1\x1b[31m"}, "--label"},
        {{"--label", "n1\n"}, "--label"},
        {{"--label", too_long_label.c_str()}, "--label"},
        // Nor a C1 control, a bidirectional override or bytes that are not UTF-8 (a stray
        // byte, a cut sequence, an overlong form, a surrogate): stored, each would be altered.
        {{"--label", "n1\xc2\x9b"}, "--label"},
        {{"--label", "n1\xe2\x80\xae"}, "--label"},
        {{"--label", "node\xff"}, "--label"},
        {{"--label", "node\xfe"}, "--label"},
        {{"--label", "node\xc3"}, "--label"},
        {{"--label", "node\xc0\xaf"}, "--label"},
        {{"--label", "node\xed\xa0\x80"}, "--label"},
        {{"--mode"}, "--mode"},
        {{"--mode", "Full"}, "--mode"},
        {{"--mode", "quick"}, "--mode"},
        // A limit that is not wholly a number above 0 would stop a run at once or never.
        {{"--time-limit"}, "--time-limit"},
        {{"--time-limit", "0"}, "--time-limit"},
        {{"--time-limit", "-5"}, "--time-limit"},
        {{"--time-limit", "10m"}, "--time-limit"},
        {{"--time-limit", "inf"}, "--time-limit"},
        {{"--time-limit", "nan"}, "--time-limit"},
        {{"--time-limit", ""}, "--time-limit"},
    };
    for (const bad_case& c : cases) {
        std::vector<const char*> argv{"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(outcome.action, parse_action::bad_input) << c.arguments.back();
        // This only asks that the option is named somewhere in the text, so wording can change
        // without touching the table. The exact wording of some messages is fixed in the test of
        // the range messages.
        EXPECT_NE(outcome.error.find(c.message_part), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << "one line only";
    }
}

TEST(Options, BackslashEndsADirectoryNameWhereItSeparatesDirectories) {
    const char* argv[] = {"morvanic-benchmark", "-o", "some\\dir\\"};
    const parse_outcome outcome = parse_options(3, argv);
    // Two truth values are compared, so the test holds on either kind of platform: the name is
    // refused where the backslash separates directories and accepted where it is an ordinary
    // character of a file name.
    EXPECT_EQ(outcome.action == parse_action::bad_input, platform::is_path_separator('\\'));
    // A separator inside the name is a directory to write into.
    const char* inside[] = {"morvanic-benchmark", "-o", "some/dir/r"};
    // The full path must come through, directories included; only a separator at the very end
    // leaves no file name.
    EXPECT_STREQ(parse_options(3, inside).params.report_name, "some/dir/r");
}

// Levels are numbered from 0 up to the count minus one, and an option value is the name of a
// level. With three levels the highest is 2, with two it is 1, so the test takes names and numbers
// from the platform instead of fixing them.
TEST(Options, IsaForcesALevelOrLeavesTheChoiceToTheMachine) {
    // The levels of this build: x86-64, x86-64-v3, x86-64-v4 or armv8-a, armv8.2-a+sve.
    const int top = platform::isa_level_count() - 1;
    // Held as strings because the table below stores pointers to their characters; both must
    // outlive it.
    const std::string lowest = platform::isa_level_name(0);
    const std::string highest = platform::isa_level_name(top);
    // An absent level means automatic choice and is not the same as level 0. The row that gives
    // the lowest level and then "auto" shows that a later "auto" clears a level forced earlier.
    const struct {
        std::vector<const char*> arguments;
        std::optional<platform::isa_level> isa; // none: auto
    } cases[] = {
        {{}, std::nullopt},
        {{"--isa", "auto"}, std::nullopt},
        {{"--isa", lowest.c_str()}, 0},
        {{"--isa", highest.c_str()}, top},
        {{"--isa", lowest.c_str(), "--isa", "auto"}, std::nullopt},
        {{"--isa", highest.c_str(), "-w"}, top},
        // Whole arguments only: an attached value is no option and ends parsing.
        {{"--isa=x86-64", "--isa", highest.c_str()}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        ASSERT_EQ(outcome.action, parse_action::run) << c.arguments.size();
        // Comparing the optionals themselves keeps "none" apart from 0; reading the value with a
        // default of 0 would hide a mix-up between automatic choice and the lowest level.
        EXPECT_EQ(outcome.params.isa, c.isa) << c.arguments.size();
    }
    // Every level by its name.
    for (platform::isa_level level = 0; level <= top; ++level) {
        // The table above covers only the two ends, so this round trip from number to name and
        // back also covers a level between them.
        const char* argv[] = {"morvanic-benchmark", "--isa", platform::isa_level_name(level)};
        EXPECT_EQ(parse_options(3, argv).params.isa, level) << argv[2];
    }
}

// The text is compared byte by byte, tabs and padding included. Options that are not in it must
// appear in the second help text, which the last test here checks, so a new option does not have
// to change these lines.
TEST(Options, UsageTextIsTheSevenLines) {
    EXPECT_EQ(usage_text(),
              "Morvanic benchmark tool.\n"
              "Usage:\n"
              "\t -o <file>    ..... .txt and .html reports file name      "
              "[default morvanic-benchmark-report]\n"
              "\t -c <comment> ..... comment added to the report\n"
              "\t -j <cores>   ..... number of cores (0 - auto detection)  [default 1]\n"
              "\t -t <seconds> ..... execution time in seconds per kernel  [default 0.5]\n"
              "\t -w           ..... enable workstation mode               [default off]\n");
}

// Options that take a value let parsing go on, while --version and --compare finish it: whatever
// follows them on the line is not looked at.
TEST(Options, ResultOptionsTakeTheirValuesAndVersionAndCompareEndTheParsing) {
    // The first --repeat uses the largest accepted count and the second the smallest, so both ends
    // of the range are tried and the override is seen at once.
    const char* run[] = {
        "morvanic-benchmark", "--repeat", "100", "--export-json", "r.json", "-t", "1",
        "--repeat",           "1"};
    // The argument count is written by hand here and in the calls below. It must be changed along
    // with the array: too small a number drops the last arguments, too large a one reads past the
    // end.
    parse_outcome outcome = parse_options(9, run);
    ASSERT_EQ(outcome.action, parse_action::run);
    EXPECT_EQ(outcome.params.repeat_count, 1); // later options override earlier ones
    EXPECT_STREQ(outcome.params.json_file, "r.json");
    EXPECT_EQ(outcome.params.execution_mode, MODE_MANUAL);

    const char* plain[] = {"morvanic-benchmark", "-w"};
    outcome = parse_options(2, plain);
    // Zero marks an option that was not given. It cannot be confused with a given value, because
    // --repeat refuses 0.
    EXPECT_EQ(outcome.params.repeat_count, 0);
    EXPECT_EQ(outcome.params.json_file, nullptr);

    // --version is reached like -h: after options, not after the first non-option.
    const char* version[] = {"morvanic-benchmark", "-j", "2", "--version", "-j", "-5"};
    // The "-5" after --version would be refused as a core count if it were read, so this result
    // proves that parsing had stopped.
    EXPECT_EQ(parse_options(6, version).action, parse_action::show_version);
    const char* late_version[] = {"morvanic-benchmark", "run", "--version"};
    // "run" is no option, so it ends the parsing and --version behind it has no effect.
    EXPECT_EQ(parse_options(3, late_version).action, parse_action::run);

    // --compare takes two values, the baseline first and the new file second. The -h behind them
    // must not turn the outcome into the usage text.
    const char* compare[] = {"morvanic-benchmark", "--compare", "a.json", "b.json", "-h"};
    outcome = parse_options(5, compare);
    ASSERT_EQ(outcome.action, parse_action::compare);
    EXPECT_STREQ(outcome.baseline_file, "a.json");
    EXPECT_STREQ(outcome.new_file, "b.json");
}

TEST(Options, FleetOptionsAreKnownAndKeepTheRestOfTheLine) {
    // Exactly the permitted length, the accepted side of the limit whose other side is tested with
    // one byte more.
    const std::string longest_label(MAX_LABEL_BYTES, 'x');
    // The first --label is followed by "-w" to show that it is consumed as the label's value. A
    // trailing slash is fine in "out/", since --results-dir names a directory, while -o and
    // --export-json need a file name and refuse it.
    const char* argv[] = {"morvanic-benchmark",
                          "--no-progress",
                          "--results-dir",
                          "out/",
                          "--label",
                          "-w",
                          "-t",
                          "0.2",
                          "--results-dir",
                          "shared",
                          "--label",
                          longest_label.c_str(),
                          "-j",
                          "2"};
    const parse_outcome outcome = parse_options(14, argv);
    ASSERT_EQ(outcome.action, parse_action::run);
    EXPECT_FALSE(outcome.params.show_progress);
    // The label is compared by content with the string, so a label cut short would show up here.
    EXPECT_EQ(outcome.params.label, longest_label);
    EXPECT_EQ(outcome.params.execution_mode, MODE_MANUAL); // "-w" was a label
    EXPECT_STREQ(outcome.params.results_dir, "shared");    // later options override earlier ones
    EXPECT_EQ(outcome.params.time_per_kernel, 0.2);
    EXPECT_EQ(outcome.params.core_count, 2);

    // Valid UTF-8 beyond ASCII is a label like any other.
    const char* accented[] = {"morvanic-benchmark", "--label", "n\xc5\x93ud-\xce\xa9"};
    // The letters beyond ASCII take two bytes here, and they must come back byte for byte. The
    // refused labels above differ in being malformed or in holding control or direction
    // characters.
    EXPECT_STREQ(parse_options(3, accented).params.label, "n\xc5\x93ud-\xce\xa9");

    const char* plain[] = {"morvanic-benchmark", "-w"};
    const parse_outcome defaults = parse_options(2, plain);
    // Progress is shown unless switched off, and the two pointers stay null when their options are
    // absent.
    EXPECT_TRUE(defaults.params.show_progress);
    EXPECT_EQ(defaults.params.results_dir, nullptr);
    EXPECT_EQ(defaults.params.label, nullptr);
}

namespace {

// Every field of an outcome as text, by name, to see which ones an option changed.
std::map<std::string, std::string> fields_of(const parse_outcome& outcome) {
    const benchmark_params& p = outcome.params;
    // The leading quote keeps a null pointer apart from a value that spells the word: the first
    // becomes null, the second 'null with the quote in front.
    const auto text = [](const char* value) { return value ? std::string("'") + value : "null"; };
    // The list becomes one text with a semicolon after each entry, so "a.json" and "dir" give
    // 'a.json;'dir; and an empty list gives an empty text. A change in order or number of entries
    // therefore counts as a change of the field.
    std::string inputs;
    for (const char* input : outcome.report_inputs) {
        inputs += text(input) + ";";
    }
    std::string previous;
    for (const char* input : outcome.previous_inputs) {
        previous += text(input) + ";";
    }
    // Fractions are printed with six decimals, so 0.9 becomes "0.900000" and a difference below
    // that precision would not be seen. Test values should differ from the defaults by more.
    return {
        {"action", std::to_string(static_cast<int>(outcome.action))},
        {"report_name", text(p.report_name)},
        {"time_per_kernel", std::to_string(p.time_per_kernel)},
        {"execution_mode", std::to_string(p.execution_mode)},
        {"core_count", std::to_string(p.core_count)},
        {"comment", text(p.comment)},
        {"json_file", text(p.json_file)},
        {"repeat_count", std::to_string(p.repeat_count)},
        {"results_dir", text(p.results_dir)},
        {"show_progress", std::to_string(p.show_progress)},
        {"label", text(p.label)},
        {"metrics_file", text(p.metrics_file)},
        {"isa", p.isa ? std::to_string(*p.isa) : "auto"},
        {"time_limit", std::to_string(p.time_limit)},
        {"error", outcome.error},
        {"baseline_file", text(outcome.baseline_file)},
        {"new_file", text(outcome.new_file)},
        {"report_inputs", inputs},
        {"report_name_given", std::to_string(outcome.report_name_given)},
        {"fleet_baseline", text(outcome.fleet_baseline)},
        {"fail_below", std::to_string(outcome.fail_below)},
        {"fail_on_optimized", std::to_string(outcome.fail_on_optimized)},
        {"group_by", text(outcome.group_by)},
        {"previous_inputs", previous},
        {"fail_below_previous", std::to_string(outcome.fail_below_previous)},
        {"fail_below_history", std::to_string(outcome.fail_below_history)},
        {"verdict_file", text(outcome.verdict_file)},
        {"reference_file", text(outcome.reference_file)},
        {"write_reference_file", text(outcome.write_reference_file)},
        {"ignored_from", std::to_string(outcome.ignored_from)},
    };
}

} // namespace

// The same line is parsed without and with the option, and the fields that differ must be exactly
// those the case lists. This finds an option that touches a foreign field as well as one that
// fails to set its own.
TEST(Options, EveryRowParsesAndSetsOnlyItsOwnFields) {
    // Each row with values it accepts and the fields it may change; fleet options come after
    // --report, which they need.
    const struct {
        const char* name;
        std::vector<const char*> values;
        // A field is seen to change only if the value differs from what was there before. That is
        // why --mode is given "workstation": "full" is the default and would leave this set empty.
        std::set<std::string> changes;
    } cases[] = {
        {"-o", {"r"}, {"report_name", "report_name_given"}},
        {"-c", {"note"}, {"comment"}},
        {"-j", {"3"}, {"core_count"}},
        {"-t", {"2"}, {"time_per_kernel", "execution_mode"}},
        {"-w", {}, {"execution_mode"}},
        {"-h", {}, {"action"}},
        {"--help", {}, {"action"}},
        {"--version", {}, {"action"}},
        {"--export-json", {"r.json"}, {"json_file"}},
        {"--results-dir", {"out"}, {"results_dir"}},
        {"--repeat", {"3"}, {"repeat_count"}},
        {"--isa", {platform::isa_level_name(0)}, {"isa"}},
        {"--no-progress", {}, {"show_progress"}},
        {"--label", {"n17"}, {"label"}},
        {"--time-limit", {"90"}, {"time_limit"}},
        {"--metrics", {"m.prom"}, {"metrics_file"}},
        {"--compare", {"a.json", "b.json"}, {"action", "baseline_file", "new_file"}},
        {"--report", {"a.json", "dir"}, {"action", "report_inputs"}},
        {"--baseline", {"a.json"}, {"fleet_baseline"}},
        {"--fail-below", {"0.9"}, {"fail_below"}},
        {"--fail-on", {"optimized"}, {"fail_on_optimized"}},
        {"--mode", {"workstation"}, {"execution_mode"}},
        {"--group-by", {"partition"}, {"group_by"}},
        {"--previous", {"old", "older.json"}, {"previous_inputs"}},
        {"--fail-below-previous", {"0.9"}, {"fail_below_previous"}},
        {"--fail-below-history", {"0.9"}, {"fail_below_history"}},
        {"--verdict", {"v.json"}, {"verdict_file"}},
        {"--reference", {"r.json"}, {"reference_file"}},
        {"--write-reference", {"r.json"}, {"write_reference_file"}},
    };
    // Collects the names that have a case, so that the loop at the end can find table rows without
    // one.
    std::set<std::string> tested;
    for (const auto& c : cases) {
        // The lookup gives null for an unknown name. The assertion has to come before the row is
        // used, as the loop below reads its fields at once.
        const option_row* row = find_option_row(c.name);
        ASSERT_NE(row, nullptr) << c.name << " is no row of the table";
        tested.insert(c.name);
        // Before and after the option: the line as far as it goes, and with the option.
        // Preceded by the option it needs, and that one by the one it needs in turn.
        std::vector<const char*> before{"morvanic-benchmark"};
        // Walks up the chain of needed options until a row needs none. If A needs B and B needs C,
        // the line becomes C, B, A. The lookup result is used unchecked, so only_with must name an
        // existing row and the chain must not lead back to itself.
        for (const option_row* needed = row; needed->only_with != nullptr;
             needed = find_option_row(needed->only_with)) {
            // Inserting right behind the program name pushes earlier insertions back, which puts
            // the outermost option first. One value is supplied for a needed option, so it must be
            // content with a single file name.
            before.insert(before.begin() + 1, {needed->only_with, "x.json"});
        }
        // Starting from a copy of the line means that the changes made by the needed options
        // appear in both outcomes and cancel out in the comparison.
        std::vector<const char*> with = before;
        with.push_back(c.name);
        with.insert(with.end(), c.values.begin(), c.values.end());
        const parse_outcome reference =
            parse_options(static_cast<int>(before.size()), before.data());
        const parse_outcome parsed = parse_options(static_cast<int>(with.size()), with.data());
        // A refused line would also show differing fields, such as the error text; stopping here
        // reports the parser's message instead of a confusing set.
        ASSERT_NE(parsed.action, parse_action::bad_input) << c.name << ": " << parsed.error;
        std::set<std::string> changed;
        // These are the fields before the option was added, not an expected result. Both maps come
        // from the same function and have the same keys, so the lookup by name below cannot fail.
        const auto expected_fields = fields_of(reference);
        for (const auto& [field, value] : fields_of(parsed)) {
            if (expected_fields.at(field) != value) {
                changed.insert(field);
            }
        }
        EXPECT_EQ(changed, c.changes) << c.name;
        // An action without its command would end as bad input with no message.
        const auto has_command = [&](parse_action action) {
            return std::count_if(
                       command_rows.begin(), command_rows.end(),
                       [&](const command_row& command) { return command.action == action; }) == 1;
        };
        EXPECT_TRUE(has_command(parsed.action)) << c.name << " asks for an action of no command";
        EXPECT_TRUE(has_command(reference.action)) << c.name;
    }
    // The other direction of the check: a row added to the option table without a case above fails
    // here, so new options cannot slip past the field comparison.
    for (const option_row& row : option_rows) {
        EXPECT_TRUE(tested.count(row.name)) << row.name << " has no case here";
        EXPECT_NE(row.store, nullptr) << row.name;
    }
}

// Unlike single values, where the later one wins, lists grow in the order given. The --previous in
// the middle ends the first list of inputs, and the second --report resumes it with "b.json" and
// "c".
TEST(Options, AListOptionGivenAgainAddsToItsList) {
    const char* argv[] = {"morvanic-benchmark", "--report", "a.json", "--previous", "old",
                          "--report",           "b.json",   "c",      "--previous", "older.json"};
    const parse_outcome outcome = parse_options(10, argv);
    ASSERT_EQ(outcome.action, parse_action::fleet_report) << outcome.error;
    // The entries are turned into strings so that the comparison is by content; comparing the
    // pointers would only tell whether they point to the same memory.
    EXPECT_EQ(std::vector<std::string>(outcome.report_inputs.begin(), outcome.report_inputs.end()),
              (std::vector<std::string>{"a.json", "b.json", "c"}));
    EXPECT_EQ(
        std::vector<std::string>(outcome.previous_inputs.begin(), outcome.previous_inputs.end()),
        (std::vector<std::string>{"old", "older.json"}));
}

// The expected messages are built from the constants while the bad inputs are fixed text. If a
// limit is moved so that 4097 cores or 0 repeats become valid, the inputs have to move too.
TEST(Options, RangeMessagesNameTheLimitsTheChecksUse) {
    // The list is taken by value because the program name is put in front of it. The error is
    // returned as a string, so it does not depend on the argument list, which ends with the call.
    const auto error_for = [](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "morvanic-benchmark");
        return parse_options(static_cast<int>(arguments.size()), arguments.data()).error;
    };
    EXPECT_EQ(error_for({"-j", "4097"}), "option -j needs a core count from 0 to " +
                                             std::to_string(MAX_CORE_COUNT_OPTION) +
                                             ", not \"4097\"");
    EXPECT_EQ(error_for({"--repeat", "0"}), "option --repeat needs a whole number from " +
                                                std::to_string(MIN_REPEAT_COUNT) + " to " +
                                                std::to_string(MAX_REPEAT_COUNT) + ", not \"0\"");
    // The names are spelled out rather than taken from the platform, so this also pins their order
    // and the "or" before the last one.
    const std::string levels = std::string(platform::architecture_name()) == "aarch64"
                                   ? "armv8-a or armv8.2-a+sve"
                                   : "x86-64, x86-64-v3 or x86-64-v4";
    EXPECT_EQ(error_for({"--isa", "v9"}), "option --isa needs auto, " + levels + ", not \"v9\"");
    EXPECT_EQ(error_for({"--compare", "a.json"}),
              "option --compare needs two results files: <baseline> <new>");
    // A list does not take "-w" as an entry, unlike -o, which accepts it as a file name. That
    // leaves --report with no input at all, which is refused.
    EXPECT_EQ(error_for({"--report", "-w"}), "option --report needs results files or directories");
    // Using one of these options without --report names the whole group in the message, not just
    // the one given.
    EXPECT_EQ(error_for({"--fail-on", "overall"}),
              "options --baseline, --fail-below, --fail-on, --group-by, --previous, --verdict, "
              "--reference and --write-reference need --report");
    // Without earlier results it would pass every machine unjudged.
    for (auto arguments : {std::vector<const char*>{"--fail-below-previous", "0.9"},
                           {"--report", "a.json", "--fail-below-previous", "0.9"}}) {
        // The first line lacks --report as well, yet the message asks for --previous. The second
        // shows that --report alone is not enough.
        EXPECT_EQ(error_for(arguments),
                  "options --fail-below-previous and --fail-below-history need --previous");
    }
    EXPECT_EQ(error_for({"-t"}), "option -t needs a value");
}

// The help data and the parser are two descriptions of the same option; this test ties them
// together so that a choice offered in the help cannot be one the parser refuses.
TEST(Options, EveryRowHasItsHelpAndEveryChoiceItOffersIsAccepted) {
    for (const option_row& row : option_rows) {
        const option_help& help = row.help;
        ASSERT_NE(help.text, nullptr) << row.name << " has no help text";
        EXPECT_STRNE(help.text, "") << row.name;
        // The help, the manual page and the completion show values exactly where there are.
        EXPECT_EQ(help_values(row).empty(), row.value_count == 0) << row.name;
        // The checks are equivalences and so work both ways: an option without values may not
        // claim a kind of value, and one with values may not leave the kind as none.
        EXPECT_EQ(help.kind == value_kind::none, row.value_count == 0) << row.name;
        // A list of choices must be present exactly when the kind says so, which lets the code
        // below decide by the pointer alone.
        EXPECT_EQ(help.kind == value_kind::choice, help.choices != nullptr) << row.name;
        if (help.choices == nullptr) {
            continue;
        }
        // Each choice completed or listed must parse, and a word outside them must not.
        std::vector<std::string> words = help.choices();
        ASSERT_GE(words.size(), 2U) << row.name;
        // The extra word goes through the same loop as the real choices and is the one that must
        // fail. Without it, a parser that accepts anything would pass.
        words.push_back("not-a-choice");
        for (const std::string& word : words) {
            std::vector<const char*> argv{"morvanic-benchmark"};
            // Only one needed option is added, without following a chain as the field test does. A
            // choice option whose needed option has a need of its own would be refused here for
            // each word.
            if (row.only_with != nullptr) {
                argv.insert(argv.end(), {row.only_with, "x.json"});
            }
            argv.insert(argv.end(), {row.name, word.c_str()});
            const parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
            // One comparison covers both outcomes: a real choice must not be refused, and the
            // invented word must be.
            EXPECT_EQ(outcome.action == parse_action::bad_input, word == "not-a-choice")
                << row.name << " " << word << ": " << outcome.error;
        }
    }
}

// The printed text is read back line by line and compared with the option table. Together with the
// usage text, an option must be documented in exactly one of the two places.
TEST(Options, HelpListsEveryOptionTheUsageTextLeavesOutOnceInItsGroup) {
    const std::string text = other_options_text();
    // The heading has 14 characters and a line break, 15 in all, which is also where reading
    // starts below. The assertion comes first because cutting a shorter text at 15 would throw.
    ASSERT_EQ(text.substr(0, 15), "Other options:\n");
    // Each listed option on a line of its own ("   --mode manual|full|workstation  the plan...").
    std::vector<std::string> titles;
    std::map<std::string, std::string> line_of;
    std::istringstream lines(text.substr(15));
    std::string line;
    std::string title;
    while (std::getline(lines, line)) {
        // Option lines are indented by three spaces and group titles by one. The three-space test
        // has to come first, as an option line also starts with a single space.
        if (line.rfind("   ", 0) == 0) {
            // The name runs from column 3 to the next space: "   --mode manual|full|workstation"
            // yields "--mode".
            const std::string name = line.substr(3, line.find(' ', 3) - 3);
            EXPECT_EQ(line_of.count(name), 0U) << name << " listed twice";
            line_of[name] = line;
            // The title is the last one read, so an option printed under the wrong group fails
            // here. The lookup is used unchecked, so a name in the help that is no row would crash
            // the test rather than fail it.
            EXPECT_EQ(title, option_group_title(find_option_row(name)->help.group)) << line;
        } else if (line.rfind(" ", 0) == 0 && line.back() == ':') {
            // Drops the leading space and the final colon: " Results files:" has 15 characters,
            // and the 13 from position 1 are "Results files". The check for a leading space also
            // keeps empty lines away from the look at the last character.
            title = line.substr(1, line.size() - 2);
            titles.push_back(title);
        }
    }
    // Order matters, and a group printed in two parts would show up as a repeated title.
    EXPECT_EQ(titles, (std::vector<std::string>{"Running", "Results files", "Comparing",
                                                "Fleet report", "Other"}));
    // Options with a usage line belong to the short text and must be absent here; the others must
    // be present. A new option thus fails the test until it is shown in one of them.
    for (const option_row& row : option_rows) {
        if (row.usage_line != nullptr) {
            EXPECT_EQ(line_of.count(row.name), 0U) << row.name << " is in the usage text already";
            continue;
        }
        // Must come before the lookup on the next line, since reading a missing name from the map
        // would silently add an empty line for it.
        ASSERT_EQ(line_of.count(row.name), 1U) << row.name << " is missing from the help";
        const std::string& listed = line_of[row.name];
        // For an option without values this searches for the name followed by a space, as the
        // value text is then empty.
        EXPECT_NE(listed.find(std::string(row.name) + " " + help_values(row)), std::string::npos)
            << listed;
        EXPECT_NE(listed.find(row.help.text), std::string::npos) << listed;
        if (row.help.default_value != nullptr) {
            // The default must close the line. The fixed parts " [default " and "]" have 10 and 1
            // characters, hence the 11; a default of "auto" would make the last 15 characters "
            // [default auto]".
            EXPECT_EQ(listed.substr(listed.size() - std::strlen(row.help.default_value) - 11),
                      std::string(" [default ") + row.help.default_value + "]");
        }
    }
    // The choices of --isa are this build's levels.
    EXPECT_NE(line_of["--isa"].find(std::string("auto|") + platform::isa_level_name(0) + "|"),
              std::string::npos);
}
