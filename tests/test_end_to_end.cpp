// The real program, started as a separate process: short runs to the end, the usage text,
// refused command lines, report destinations that cannot be written, reports and standard
// output that fail, and text beyond ASCII. Every run writes its reports into a temporary
// directory.

#include "app/options.h"
#include "benchmark/engine.h"
#include "report/printing_rules.h"
#include "tests/program_runner.h"
#include "tests/workstation_results_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Standard output of a whole run, cut into its parts.
struct run_transcript {
    std::string echo;                    // before the first carriage return
    std::vector<std::string> lines;      // the progress lines as each call wrote them
    std::vector<std::size_t> blank_runs; // spaces written before each line
    std::string rest;                    // after the last progress line
    bool well_formed = true;
};

run_transcript split_transcript(const std::string& out) {
    run_transcript transcript;
    std::size_t position = out.find('\r');
    transcript.echo = out.substr(0, position);
    // Each call writes "\r", a run of spaces, "\r" and the line.
    while (position < out.size() && out[position] == '\r') {
        std::size_t spaces_end = out.find_first_not_of(' ', position + 1);
        if (spaces_end == std::string::npos || out[spaces_end] != '\r') {
            transcript.well_formed = false;
            return transcript;
        }
        transcript.blank_runs.push_back(spaces_end - position - 1);
        std::size_t line_end = out.find_first_of("\r\n", spaces_end + 1);
        if (line_end == std::string::npos) {
            line_end = out.size();
        }
        transcript.lines.push_back(out.substr(spaces_end + 1, line_end - spaces_end - 1));
        position = line_end;
    }
    transcript.rest = position < out.size() ? out.substr(position) : std::string();
    return transcript;
}

struct planned_job {
    const char* type;
    const char* variant;
};

// The texts of the progress lines that a plan reports: kernels 1 to 24 of runs 1 to 3 of
// every job, then "Done!".
std::vector<std::string> expected_progress_texts(const std::vector<planned_job>& plan) {
    std::vector<std::string> texts;
    for (const planned_job& job : plan) {
        for (int run = 1; run <= 3; ++run) {
            for (int kernel = 1; kernel <= KERNEL_COUNT; ++kernel) {
                texts.push_back(std::string(job.type) + " | " + job.variant + " | Run " +
                                std::to_string(run) + "/3 | Kernel " + std::to_string(kernel) +
                                "/24 | " + kernel_names[kernel - 1]);
            }
        }
    }
    texts.push_back("Done!");
    return texts;
}

// Checks the progress lines of a run against its plan; returns the percentages.
std::vector<int> check_progress(const run_transcript& transcript,
                                const std::vector<planned_job>& plan) {
    std::vector<int> percents;
    EXPECT_TRUE(transcript.well_formed);
    std::vector<std::string> texts = expected_progress_texts(plan);
    EXPECT_EQ(transcript.lines.size(), texts.size());
    if (transcript.lines.size() != texts.size()) {
        return percents;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& line = transcript.lines[i];
        // "[%3i%%] - " and the text.
        if (line.size() < 9 || line[0] != '[') {
            ADD_FAILURE() << "not a progress line: " << line;
            continue;
        }
        EXPECT_EQ(line.substr(4, 5), "%] - ") << line;
        EXPECT_EQ(line.substr(9), texts[i]) << "progress line " << i;
        percents.push_back(std::atoi(line.substr(1, 3).c_str()));
        // The blanking before each line is as long as everything the previous call wrote,
        // its carriage return included; the first call blanks one column.
        std::size_t expected_blanks = i == 0 ? 1 : transcript.lines[i - 1].size() + 1;
        EXPECT_EQ(transcript.blank_runs[i], expected_blanks) << "progress line " << i;
    }
    for (std::size_t i = 1; i < percents.size(); ++i) {
        EXPECT_LE(percents[i - 1], percents[i]) << "progress line " << i;
    }
    EXPECT_EQ(percents.back(), 100);
    return percents;
}

struct summary_line {
    std::string label;
    std::string score_text;
    double score = 0.0;
    std::string ratio_text; // the digits after "x", empty when the line has no ratio
};

// One "%-14s - %-6.*f" line with its optional " (ratio x%.1f)".
summary_line parse_summary_line(const std::string& line) {
    summary_line parsed;
    EXPECT_GE(line.size(), 14u + 3u + 6u) << line;
    if (line.size() < 23) {
        return parsed;
    }
    parsed.label = line.substr(0, 14);
    parsed.label.erase(parsed.label.find_last_not_of(' ') + 1);
    EXPECT_EQ(line.substr(14, 3), " - ") << line;
    std::string field = line.substr(17);
    std::size_t ratio_at = field.find(" (ratio x");
    if (ratio_at != std::string::npos) {
        EXPECT_EQ(field.back(), ')') << line;
        parsed.ratio_text = field.substr(ratio_at + 9, field.size() - ratio_at - 10);
        field = field.substr(0, ratio_at);
    }
    EXPECT_GE(field.size(), 6u) << line; // the score is padded to six columns
    parsed.score_text = field.substr(0, field.find(' '));
    EXPECT_EQ(field.find_first_not_of(' ', parsed.score_text.size()), std::string::npos) << line;
    parsed.score = std::strtod(parsed.score_text.c_str(), nullptr);
    // The decimals shrink as the score grows; a rounded value on a boundary is ambiguous.
    std::size_t point = parsed.score_text.find('.');
    int decimals =
        point == std::string::npos ? 0 : static_cast<int>(parsed.score_text.size() - point - 1);
    if (std::isfinite(parsed.score) && parsed.score != 1.0 && parsed.score != 10.0 &&
        parsed.score != 100.0) {
        EXPECT_EQ(decimals, score_precision(parsed.score)) << line;
    }
    return parsed;
}

// The summary after the progress line: "\n\n", the overall result, an empty line and one
// line per job type.
std::vector<summary_line> parse_summary(const std::string& rest) {
    std::vector<summary_line> lines;
    EXPECT_EQ(rest.substr(0, 2), "\n\n");
    EXPECT_FALSE(rest.empty() || rest.back() != '\n') << rest;
    std::istringstream in(rest.size() > 2 ? rest.substr(2) : std::string());
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            lines.push_back(parse_summary_line(line));
            EXPECT_TRUE(std::getline(in, line) && line.empty()) << "empty line after the result";
            first = false;
        } else {
            lines.push_back(parse_summary_line(line));
        }
    }
    return lines;
}

// Standard error without the warning lines that a run may add about its figures.
std::string without_warnings(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("morvanic-benchmark: warning: ", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

void expect_positive_score(const summary_line& line) {
    EXPECT_TRUE(std::isfinite(line.score) && line.score > 0.0)
        << line.label << ": " << line.score_text;
}

// Runs of 10 ms per kernel are shorter than 20 steps of a millisecond clock, which the program
// says on standard error; on a busy machine it may also say that other programs held the
// processors, or that the machine's speed or throughput changed. Nothing else may appear there,
// above all no rate that is not finite and positive: a kernel run that lost its calibration is
// timed again.
void expect_only_short_time_warnings(const std::string& err) {
    const std::string prefix = "morvanic-benchmark: warning: ";
    EXPECT_NE(err.find(prefix + "the time per kernel (0.01 s) is shorter than 20 steps"),
              std::string::npos)
        << err;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        EXPECT_EQ(line.find("not finite and positive"), std::string::npos) << line;
    }
}

} // namespace

TEST_F(EndToEnd, ManualRunReportsEveryKernelThenTheManualSummary) {
    program_result result = run("-t 0.01 -j 1 -o " + in_quotes(report_name()));
    EXPECT_EQ(result.exit_status, 0);
    expect_only_short_time_warnings(result.err);

    run_transcript transcript = split_transcript(result.out);
    EXPECT_EQ(transcript.echo.rfind("Running benchmark_params:\n", 0), 0u) << transcript.echo;
    EXPECT_NE(transcript.echo.find("Execution mode: ............... Manual\n"), std::string::npos);
    std::vector<int> percents = check_progress(transcript, {{"Manual", "Non optimized"}});
    if (percents.size() == 73) {
        EXPECT_EQ(percents.front(), 1); // kernel 1 of run 1 with a single job
        EXPECT_EQ(percents[71], 100);   // kernel 24 of run 3
    }

    std::vector<summary_line> summary = parse_summary(transcript.rest);
    ASSERT_EQ(summary.size(), 2u) << transcript.rest;
    EXPECT_EQ(summary[0].label, "OVERALL RESULT");
    EXPECT_EQ(summary[0].score_text, "0.000"); // Manual runs have no single-core score
    EXPECT_EQ(summary[0].ratio_text, "");
    EXPECT_EQ(summary[1].label, "Manual");
    expect_positive_score(summary[1]);
    EXPECT_EQ(summary[1].ratio_text, "0.0");

    EXPECT_TRUE(std::filesystem::is_regular_file(report_name() + ".html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(report_name() + ".txt"));
}

TEST_F(EndToEnd, AnUnwritableDestinationStopsTheProgramBeforeTheFirstJob) {
    // A default run would measure for minutes; the check right after the echo ends it at
    // once, with one line naming the first report file and the system's reason.
    const std::string missing = utf8_of(directory / "missing" / "dir" / "r");
    program_result result = run("-j 1 -o " + in_quotes(missing));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "morvanic-benchmark: cannot write report \"" + missing +
                              ".html\": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(result.out.rfind("Running benchmark_params:\n", 0), 0u) << result.out;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << "a progress line: " << result.out;
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, ReportsAreWrittenBeyondThe260CharacterPathLimit) {
    // Windows limits paths of programs that do not declare themselves long-path aware to 260
    // characters; this one does in its manifest. Folders of 60 characters keep every name
    // short.
    std::filesystem::path deep = directory;
    while (deep.string().size() < 300) {
        deep /= std::string(60, 'd');
    }
    ASSERT_TRUE(std::filesystem::create_directories(deep)) << deep.string();
    const std::string name = (deep / "r").string();
    program_result result = run("-t 0 -j 1 -o " + in_quotes(name));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(without_warnings(result.err), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(name + ".html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(name + ".txt"));
}

TEST_F(EndToEnd, NamesAndCommentsOutsideAnyAnsiCodePageArriveAsUtf8) {
    // The report name and comment reach the files as the UTF-8 bytes that were typed; a
    // comment of 130 bytes is cut to 126, before the character that would not fit whole.
    const std::string e_acute = "\xc3\xa9";
    std::string long_comment;
    std::string long_comment_cut;
    for (int i = 0; i < 65; ++i) {
        long_comment += e_acute;
        if (i < 63) {
            long_comment_cut += e_acute;
        }
    }
    const struct {
        std::string name;
        std::string comment;
        std::string stored;
    } cases[] = {
        {"\xc3\xb6\xe6\x97\xa5", "\xe6\x97\xa5\xe6\x9c\xac \xe2\x98\x83",
         "\xe6\x97\xa5\xe6\x9c\xac \xe2\x98\x83"}, // "ö日", "日本 ☃"
        {"r", long_comment, long_comment_cut},
    };
    for (const auto& c : cases) {
        const std::string name = utf8_of(directory) + "/" + c.name;
        program_result result =
            run("-t 0 -j 1 -o " + in_quotes(name) + " -c " + in_quotes(c.comment));
        EXPECT_EQ(result.exit_status, 0) << c.name;
        EXPECT_EQ(without_warnings(result.err), "") << c.name;
        EXPECT_NE(result.out.find("Report file: .................. " + name + "\n"),
                  std::string::npos)
            << result.out;

        const std::string page = read_bytes(path_from_utf8(name + ".html"));
        EXPECT_NE(page.find("<td colspan=\"4\">" + c.stored + "</td>"), std::string::npos)
            << c.name;
        const std::string text = read_bytes(path_from_utf8(name + ".txt"));
        EXPECT_NE(text.find("Comment            - " + c.stored + "\r\n"), std::string::npos)
            << c.name;
    }
}

#ifndef _WIN32

TEST_F(EndToEnd, FailedReportWritesExitOneAndLeaveTheOldReportsAndNoTemporaries) {
    // Under a 4 KiB file size limit the page fails and the text report would fit; the old
    // pair must stay as it was, byte for byte.
    const std::string old_page = "<html>old page</html>\n";
    const std::string old_text = "old text report\r\n";
    std::ofstream(directory / "r.html", std::ios::binary) << old_page;
    std::ofstream(directory / "r.txt", std::ios::binary) << old_text;

    program_result result = run("-t 0 -j 1 -o " + in_quotes(report_name()), {"/dev/null", 4096});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(without_warnings(result.err), "morvanic-benchmark: cannot write report \"" +
                                                report_name() + ".html\": " + std::strerror(EFBIG) +
                                                "\n");
    EXPECT_EQ(read_bytes(directory / "r.html"), old_page);
    EXPECT_EQ(read_bytes(directory / "r.txt"), old_text);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.html", "r.txt"}));
}

TEST_F(EndToEnd, SymbolicLinksAtTheReportNamesAreReplacedNotFollowed) {
    // One link points at a file of someone else's, the other at a name that does not exist.
    const std::filesystem::path victim = directory / "victim";
    const std::filesystem::path not_yet = directory / "not-yet";
    std::ofstream(victim, std::ios::binary) << "not a report";
    std::filesystem::create_symlink(victim, directory / "r.html");
    std::filesystem::create_symlink(not_yet, directory / "r.txt");

    program_result result = run("-t 0 -j 1 -o " + in_quotes(report_name()));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(without_warnings(result.err), "");
    EXPECT_EQ(read_bytes(victim), "not a report");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(not_yet)));
    for (const char* report : {"r.html", "r.txt"}) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(directory / report)))
            << report;
        EXPECT_GT(std::filesystem::file_size(directory / report), 1000u) << report;
    }
}

TEST_F(EndToEnd, AFullStandardOutputEndsWithStatusOneAfterTheReports) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    program_result result = run("-t 0 -j 1 -o " + in_quotes(report_name()), {"/dev/full"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(without_warnings(result.err),
              std::string("morvanic-benchmark: cannot write to standard output: ") +
                  std::strerror(ENOSPC) + "\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "r.html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "r.txt"));
}

#endif

TEST_F(EndToEnd, AWorkstationRunSummarisesItsJobsAndItsResultsFileHoldsItsTextReport) {
    program_result result = run("-t 0.01 -w -j 2 -o " + in_quotes(report_name()) +
                                " --export-json " + in_quotes(utf8_of(directory / "r.json")));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    expect_only_short_time_warnings(result.err);
    expect_workstation_results_file(
        directory, result.err, [this](const std::string& arguments) { return run(arguments); });

    run_transcript transcript = split_transcript(result.out);
    EXPECT_NE(transcript.echo.find("Core count: ................... 2\n"), std::string::npos);
    std::vector<int> percents = check_progress(transcript, {
                                                               {"Single core", "Non optimized"},
                                                               {"Multi core", "Non optimized"},
                                                               {"Workstation", "Non optimized"},
                                                               {"Single core", "Optimized"},
                                                               {"Multi core", "Optimized"},
                                                               {"Workstation", "Optimized"},
                                                           });
    if (percents.size() == 6 * 72 + 1) {
        EXPECT_EQ(percents.front(), 0);
        EXPECT_EQ(percents[6 * 72 - 1], 99); // the last kernel of six jobs
    }

    std::vector<summary_line> summary = parse_summary(transcript.rest);
    ASSERT_EQ(summary.size(), 5u) << transcript.rest;
    const char* labels[] = {"OVERALL RESULT", "Single core", "Multi core", "Quad core",
                            "Workstation"};
    for (std::size_t i = 0; i < summary.size(); ++i) {
        EXPECT_EQ(summary[i].label, labels[i]);
        expect_positive_score(summary[i]);
    }
    EXPECT_EQ(summary[0].ratio_text, "");
    EXPECT_EQ(summary[1].ratio_text, "");
    // No quad-core job on two cores: its line repeats the single-core score.
    EXPECT_EQ(summary[3].score_text, summary[1].score_text);
    EXPECT_GT(std::strtod(summary[2].ratio_text.c_str(), nullptr), 0.0);
    EXPECT_EQ(summary[3].ratio_text, "1.0");
    EXPECT_GT(std::strtod(summary[4].ratio_text.c_str(), nullptr), 0.0);
}

TEST_F(EndToEnd, HelpPrintsTheUsageTextThenTheOtherOptionsOnStandardError) {
    program_result result = run("-o " + in_quotes(report_name()) + " -h");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out,
              "Morvanic benchmark tool.\n"
              "Usage:\n"
              "\t -o <file>    ..... .txt and .html reports file name      [default "
              "morvanic-benchmark-report]\n"
              "\t -c <comment> ..... comment added to the report\n"
              "\t -j <cores>   ..... number of cores (0 - auto detection)  [default 1]\n"
              "\t -t <seconds> ..... execution time in seconds per kernel  [default 0.5]\n"
              "\t -w           ..... enable workstation mode               [default off]\n");
    EXPECT_EQ(result.err, other_options_text());
    EXPECT_TRUE(directory_is_empty());
    // On one terminal the usage text comes first.
    run_setup one_file;
    one_file.error_into_output = true;
    const program_result together = run("--help", one_file);
    EXPECT_EQ(together.out, result.out + result.err);
}

// With its input redirected the program never waits for Enter, whatever console it has (under
// Wine, whose console is redirected under ctest, too), and its output is the usual.
TEST_F(EndToEnd, ARunWithRedirectedInputEndsWithoutWaiting) {
    const std::filesystem::path input = directory / "input.txt";
    std::ofstream(input) << "\n";
    const program_result result =
        run("-t 0 -j 1 -o " + in_quotes(report_name()) + " <" + in_quotes(utf8_of(input)));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err.find("Press Enter"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Files written"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Press Enter"), std::string::npos);
    EXPECT_NE(result.out.find("OVERALL RESULT"), std::string::npos) << result.out;
    EXPECT_TRUE(std::filesystem::exists(directory / "r.txt"));
}

TEST_F(EndToEnd, AnIgnoredArgumentIsNamedRightAfterTheEchoAndChangesNoOutput) {
    const std::string options = "-t 0 -j 1 -o " + in_quotes(report_name());
    const std::string stray = " --exprot-json " + in_quotes(utf8_of(directory / "r.json"));
    const std::string warning = "morvanic-benchmark: warning: ignoring \"--exprot-json\" and the "
                                "1 argument after it: not an option (did you mean "
                                "--export-json?)\n";
    const program_result plain = run(options);
    const program_result typo = run(options + stray);
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(typo.exit_status, 0);
    EXPECT_EQ(plain.err.find("ignoring"), std::string::npos) << plain.err;
    EXPECT_EQ(typo.err.substr(0, warning.size()), warning);
    EXPECT_EQ(without_warnings(typo.err), "");
    EXPECT_FALSE(std::filesystem::exists(directory / "r.json"));

    // Standard output is the same byte for byte, but for the measured figures.
    const run_transcript expected = split_transcript(plain.out);
    const run_transcript actual = split_transcript(typo.out);
    EXPECT_EQ(actual.echo, expected.echo);
    EXPECT_EQ(actual.lines, expected.lines);
    EXPECT_EQ(actual.blank_runs, expected.blank_runs);
    // "nan" is the figure of a kernel that a busy clock left without a rate (-t 0) in one run
    // and not in the other.
    const std::regex figure("(-?nan|[0-9][0-9.]*) *");
    EXPECT_EQ(std::regex_replace(actual.rest, figure, "#"),
              std::regex_replace(expected.rest, figure, "#"));

    // On one timeline the warning follows the echo and comes before the first progress line.
    run_setup one_file;
    one_file.error_into_output = true;
    const std::string both = run(options + stray, one_file).out;
    const std::string start = expected.echo + warning + "\r";
    EXPECT_EQ(both.substr(0, start.size()), start);
}

TEST_F(EndToEnd, RefusedValuesExitWithStatusTwoAndOneErrorLine) {
    const char* const refused[] = {"-j",
                                   "-t -1",
                                   "-t nan",
                                   "-j 5000",
                                   "-j -1",
                                   "-o \"\"",
                                   "-o some/dir/",
                                   "--repeat 0",
                                   "--repeat x",
                                   "--repeat 101",
                                   "--export-json \"\"",
                                   "--compare a",
                                   "--isa avx",
                                   "--isa x86-64-v5",
                                   "--isa",
                                   "--time-limit 0",
                                   "--time-limit 1h"};
    for (const char* arguments : refused) {
        program_result result = run("-o " + in_quotes(report_name()) + " " + arguments);
        EXPECT_EQ(result.exit_status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(result.err.rfind("morvanic-benchmark: ", 0), 0u) << arguments << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << arguments << result.err;
    }
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, ARunPastItsTimeLimitStopsWithStatusThreeAndLeavesNoFile) {
    // Two jobs of 72 kernel runs at 50 ms each cannot end within 0.3 s on any machine, however
    // idle: the run must stop, say why and write none of its three outputs, nor a temporary.
    const std::filesystem::path results = directory / "results";
    ASSERT_TRUE(std::filesystem::create_directory(results));
    program_result result =
        run("-t 0.05 --mode full -j 1 --time-limit 0.3 -o " + in_quotes(report_name()) +
            " --export-json " + in_quotes(utf8_of(directory / "r.json")) + " --results-dir " +
            in_quotes(utf8_of(results)));
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(result.out.rfind("Running benchmark_params:", 0), 0u) << result.out;
    EXPECT_EQ(result.out.find("OVERALL RESULT"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Results file: "), std::string::npos) << result.out;
    // The progress line is ended first, so the error stands on a line of its own.
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.err, "morvanic-benchmark: the run stopped at its time limit: it had not "
                          "ended after 0.3 s (--time-limit), so no report or results file is "
                          "written\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"results"}));
}

TEST_F(EndToEnd, EachWideVectorLevelRunsWhereTheMachineHasItAndIsRefusedElsewhere) {
    // The levels above the baseline use 32- and 64-byte registers, which a Windows stack
    // slot may not be aligned for. Workstation mode with no time per kernel: the forced
    // level's cross-check against the unoptimized instance, then two quick optimized jobs in
    // worker threads. A level above the machine's is refused before anything runs.
    const platform::isa_level highest = platform::highest_runnable_isa_level();
    for (platform::isa_level level = 1; level < platform::isa_level_count(); ++level) {
        const std::string name = platform::isa_level_name(level);
        program_result result =
            run("-t 0 -w -j 1 --isa " + name + " -o " + in_quotes(report_name()));
        if (level <= highest) {
            EXPECT_EQ(result.exit_status, 0) << name << ": " << result.err;
            EXPECT_EQ(without_warnings(result.err), "") << name;
            EXPECT_NE(result.out.find("Workstation | Optimized | Run 3/3 | Kernel 24/24"),
                      std::string::npos)
                << name;
        } else {
            EXPECT_EQ(result.exit_status, 2) << name;
            EXPECT_EQ(result.out, "") << name;
            EXPECT_EQ(result.err, "morvanic-benchmark: option --isa " + name +
                                      ": this processor or its operating system cannot run "
                                      "that level (its highest is " +
                                      platform::isa_level_name(highest) + ")\n");
        }
    }
}
