// The real program, started as a separate process: short runs to the end, the usage text and
// refused command lines. Every run writes its reports into a temporary directory.

#include "benchmark/benchmark.h"
#include "report/printing_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// The program's path as the test process can start it. Under Wine the build hands over a
// Unix path, which Windows programs reach through drive Z:.
std::string program_path() {
    std::string path = MORVANIC_PROGRAM_PATH;
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
    }
#endif
    return path;
}

// The exit status of the program from the value that std::system returned.
int exit_status_of(int system_result) {
#ifdef _WIN32
    return system_result;
#else
    return WIFEXITED(system_result) ? WEXITSTATUS(system_result) : -1;
#endif
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#ifdef _WIN32
    // Standard output is a text stream on Windows: every "\n" reaches the file as "\r\n".
    // The progress line's lone carriage returns are never followed by a line feed.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines.push_back(text[i]);
        }
    }
    text = lines;
#endif
    return text;
}

std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

struct program_result {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// A fresh directory for one test's output files and reports, removed with everything in it.
class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        directory =
            std::filesystem::temp_directory_path() / ("morvanic-e2e-" + std::to_string(random()));
        ASSERT_TRUE(std::filesystem::create_directory(directory)) << directory.string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string report_name() const { return (directory / "r").string(); }

    // Runs the program with these arguments (already quoted where needed), its standard
    // output and error going to files in the directory.
    program_result run(const std::string& arguments) const {
        std::filesystem::path out = directory / "stdout.txt";
        std::filesystem::path err = directory / "stderr.txt";
        std::string command = in_quotes(program_path()) + " " + arguments + " >" +
                              in_quotes(out.string()) + " 2>" + in_quotes(err.string());
#ifdef _WIN32
        // cmd /c drops the first and the last quote of a line that starts with one.
        command = in_quotes(command);
#endif
        program_result result;
        result.exit_status = exit_status_of(std::system(command.c_str()));
        result.out = read_file(out);
        result.err = read_file(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }

    // Files the program left in the directory (the reports, if any).
    bool directory_is_empty() const {
        return std::filesystem::is_empty(directory);
    }

    std::filesystem::path directory;
};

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
// says on standard error; the machine's speed may change under a short run, which it may
// also say. Nothing else may appear there, above all no rate that is not finite and positive.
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

TEST_F(EndToEnd, ReportsThatCannotBeWrittenMakeTheRunFail) {
    // The run itself succeeds (a time of 0 keeps it short); only the reports fail, each with
    // its own line naming the file, and the exit status says so.
    const std::string missing = (directory / "missing" / "r").string();
    program_result result = run("-t 0 -j 1 -o " + in_quotes(missing));
    result.err = without_warnings(result.err);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("\n\nOVERALL RESULT - "), std::string::npos) << result.out;
    const std::string html_line =
        "morvanic-benchmark: cannot write report \"" + missing + ".html\": ";
    const std::string text_line =
        "morvanic-benchmark: cannot write report \"" + missing + ".txt\": ";
    EXPECT_EQ(result.err.rfind(html_line, 0), 0u) << result.err;
    const std::size_t second_line = result.err.find('\n') + 1;
    EXPECT_EQ(result.err.compare(second_line, text_line.size(), text_line), 0) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, WorkstationRunOnTwoCoresRunsSixJobsAndSummarisesTheNonOptimizedOnes) {
    program_result result = run("-t 0.01 -w -j 2 -o " + in_quotes(report_name()));
    EXPECT_EQ(result.exit_status, 0);
    expect_only_short_time_warnings(result.err);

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

TEST_F(EndToEnd, HelpPrintsTheUsageTextAndNothingElse) {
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
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, RefusedValuesExitWithStatusTwoAndOneErrorLine) {
    const char* const refused[] = {"-j",    "-t -1",     "-t nan",          "-j 5000",
                                   "-j -1", "--isa avx", "--isa x86-64-v5", "--isa"};
    for (const char* arguments : refused) {
        program_result result = run("-o " + in_quotes(report_name()) + " " + arguments);
        EXPECT_EQ(result.exit_status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(result.err.rfind("morvanic-benchmark: ", 0), 0u) << arguments << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << arguments << result.err;
    }
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, EachWideVectorLevelRunsWhereTheMachineHasItAndIsRefusedElsewhere) {
    // The levels above the baseline use 32- and 64-byte registers, which a Windows stack
    // slot may not be aligned for. Workstation mode with no time per kernel: the forced
    // level's cross-check against the unoptimized instance, then two quick optimized jobs in
    // worker threads. A level above the machine's is refused before anything runs.
    const platform::isa_level highest = platform::host_isa_level();
    for (const platform::isa_level level : {platform::ISA_X86_64_V3, platform::ISA_X86_64_V4}) {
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
