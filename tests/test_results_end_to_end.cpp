// The results options of the real program: the results file of a workstation run against
// its text report, --version, --repeat with its spread lines, and --compare of real files.

#include "benchmark/engine.h"
#include "platform/processor_features.h"
#include "records/job_kinds.h"
#include "records/suite_shape.h"
#include "report/printing_rules.h"
#include "tests/program_runner.h"
#include "tests/workstation_results_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// A number of the results file; null (not finite) as NaN.
double number(const json& value) {
    // JSON has no form for NaN or infinity, so such a result is stored as null. Both come back as
    // NaN, and the difference between them is lost.
    return value.is_null() ? std::numeric_limits<double>::quiet_NaN() : value.get<double>();
}

// Two numbers that are the same value, not-a-number included (== never holds for it).
::testing::AssertionResult same_number(double a, double b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " and " << b << " differ";
}

// A value as the reports print it.
std::string printed(double value) {
    // Rounds a number of the results file in the way the text report does, so the two can be
    // compared as texts: 12.345 gets one decimal and becomes "12.3".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", score_precision(value), value);
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Output with Windows line ends would otherwise keep a carriage return on every line and
        // break the comparisons of whole fields.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of the text report's two tables: [variant][job column][row label].
using report_tables =
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

// Starts at 1 to skip the bar at the front, and drops whatever follows the last bar: "| a | b |"
// gives "a" and "b".
std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t at = 1;
    while (at < line.size()) {
        const std::size_t next = line.find('|', at);
        if (next == std::string::npos) {
            break;
        }
        cells.push_back(trimmed(line.substr(at, next - at)));
        at = next + 1;
    }
    return cells;
}

// A row whose first cell is a variant name is a header: it sets the variant and the column names
// for the rows after it, until the next header. Each other row is filed under its first cell, such
// as "Geometric" or a kernel number.
report_tables tables_of(const std::vector<std::string>& lines) {
    report_tables tables;
    std::vector<std::string> columns;
    std::string variant;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] != '|') {
            continue;
        }
        const std::vector<std::string> cells = cells_of(line);
        if (cells.empty()) {
            continue;
        }
        if (cells[0] == "Non optimized" || cells[0] == "Optimized") {
            variant = cells[0];
            columns = cells;
            continue;
        }
        // Column 0 holds the row label. The second bound ignores cells without a column name, and
        // with them every row that comes before the first header.
        for (std::size_t i = 1; i < cells.size() && i < columns.size(); ++i) {
            tables[variant][columns[i]][cells[0]] = cells[i];
        }
    }
    return tables;
}

// The text after "label - " on the line that starts with the label.
std::string field_after(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& line : lines) {
        // rfind with position 0 only looks at the start of the line. The first fitting line wins,
        // so callers pass the label with a space behind it and rely on the order of the report
        // where a label occurs twice.
        if (line.rfind(label, 0) == 0 && line.find(" - ") != std::string::npos) {
            return trimmed(line.substr(line.find(" - ") + 3));
        }
    }
    return {};
}

// Standard error's warning texts, without the program's prefix.
std::vector<std::string> warning_texts(const std::string& err) {
    // Lines of standard error without this prefix are left out. The order is kept, because the
    // result is compared with the file's list of warnings element by element.
    const std::string prefix = "morvanic-benchmark: warning: ";
    std::vector<std::string> texts;
    for (const std::string& line : lines_of(err)) {
        if (line.rfind(prefix, 0) == 0) {
            texts.push_back(line.substr(prefix.size()));
        }
    }
    return texts;
}

enum class kind { text, integer, number, boolean, array, object };

bool is_kind(const json& value, kind expected) {
    switch (expected) {
    case kind::text:
        return value.is_string();
    case kind::integer:
        return value.is_number_integer();
    // A number that is not finite is written as null, so null is a permitted value for these keys.
    case kind::number:
        return value.is_number() || value.is_null();
    case kind::boolean:
        return value.is_boolean();
    case kind::array:
        return value.is_array();
    case kind::object:
        return value.is_object();
    }
    return false;
}

// The keys docs/results-json.md promises in every results file.
void expect_documented_keys(const json& document) {
    // JSON pointers, each with the type its value must have. The keys of a single job follow in a
    // list of their own, as they are checked for every element of the job array.
    const std::pair<const char*, kind> keys[] = {
        {"/schema_version", kind::integer},
        {"/schema_note", kind::text},
        {"/program/name", kind::text},
        {"/program/version", kind::text},
        {"/program/compiler", kind::text},
        {"/program/kernel_flags/non_optimized", kind::text},
        {"/program/kernel_flags/optimized", kind::text},
        {"/program/optimized_instruction_set", kind::text},
        {"/program/target_platform", kind::text},
        {"/program/profile_feedback", kind::boolean},
        {"/program/profile_training", kind::text},
        {"/machine/cpu", kind::text},
        {"/machine/architecture", kind::text},
        {"/machine/logical_processors", kind::integer},
        {"/machine/operating_system/name", kind::text},
        {"/machine/operating_system/version", kind::text},
        {"/run/mode", kind::text},
        {"/run/time_per_kernel", kind::number},
        {"/run/core_setting", kind::integer},
        {"/run/thread_count", kind::integer},
        {"/run/date", kind::text},
        {"/run/start_time", kind::text},
        {"/run/wall_seconds", kind::number},
        {"/run/comment", kind::text},
        {"/run/repetitions", kind::integer},
        {"/run/median_repetition", kind::integer},
        {"/run/verification/verdict", kind::text},
        {"/run/verification/fingerprints/non_optimized", kind::array},
        {"/run/verification/fingerprints/optimized", kind::array},
        {"/run/warnings", kind::array},
        {"/jobs", kind::array},
        {"/variants/non_optimized/score", kind::number},
        {"/variants/optimized/score", kind::number},
        {"/overall_result", kind::number},
        {"/optimized_score", kind::number},
        {"/optimized_ratio", kind::number},
    };
    for (const auto& [pointer, expected] : keys) {
        const json::json_pointer at(pointer);
        // at() would throw on a missing key, so the check for its presence must end the function
        // first. An ASSERT leaves only this function, and the caller goes on with its own checks.
        ASSERT_TRUE(document.contains(at)) << pointer;
        EXPECT_TRUE(is_kind(document.at(at), expected)) << pointer << ": " << document.at(at);
    }
    EXPECT_EQ(document.at("schema_version"), 1);
    EXPECT_EQ(document.at("machine").at("architecture"), platform::architecture_name());
    const std::pair<const char*, kind> job_keys[] = {
        {"type", kind::text},
        {"build_variant", kind::text},
        {"instruction_set", kind::text},
        {"threads", kind::integer},
        {"time_per_kernel", kind::number},
        {"valid", kind::boolean},
        {"score", kind::number},
        {"ratio", kind::number},
        {"statistics", kind::object},
        {"rates", kind::array},
        {"processor_share", kind::number},
        {"stolen_share", kind::number},
        {"wall_seconds", kind::number},
        {"speed_probe", kind::object},
    };
    for (const json& job : document.at("jobs")) {
        for (const auto& [key, expected] : job_keys) {
            ASSERT_TRUE(job.contains(key)) << key;
            EXPECT_TRUE(is_kind(job.at(key), expected)) << key;
        }
        // The size is settled before the loop indexes the array. Kernel numbers count from 1 and
        // must follow the order of the array, so element 0 is kernel 1.
        ASSERT_EQ(job.at("rates").size(), static_cast<std::size_t>(KERNEL_COUNT));
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            EXPECT_EQ(job.at("rates").at(k).at("kernel"), k + 1);
            EXPECT_EQ(job.at("rates").at(k).at("name"), kernel_names[k]);
        }
    }
    for (const char* variant : {"non_optimized", "optimized"}) {
        const json& fingerprints =
            document.at("run").at("verification").at("fingerprints").at(variant);
        // There is one fingerprint for each kernel in each pass, written as 16 lowercase hex
        // digits, which is 64 bits with the leading zeros kept.
        ASSERT_EQ(fingerprints.size(), static_cast<std::size_t>(PASS_COUNT * KERNEL_COUNT));
        for (const json& fingerprint : fingerprints) {
            const std::string hex = fingerprint.get<std::string>();
            EXPECT_EQ(hex.size(), 16u);
            EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
        }
    }
}

json read_json(const std::filesystem::path& path) {
    // Malformed JSON makes parse throw, which fails the test that asked for the file.
    return json::parse(read_bytes(path));
}

// The ratio column of every table row of a comparison.
std::vector<std::string> ratio_cells(const std::string& out) {
    // Walks the output with one state: a header line opens a table, and an empty line, the legend
    // or the title of a kernel table closes it. Lines outside the tables, such as warnings, add no
    // ratio.
    std::vector<std::string> ratios;
    bool in_table = false;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("Score ", 0) == 0 || line.rfind("Kernel ", 0) == 0) {
            in_table = true;
            continue;
        }
        if (line.empty() || line[0] == '~' || line.find(": kernel rates") != std::string::npos) {
            in_table = false;
            continue;
        }
        if (in_table) {
            // Skips trailing blanks and the "~" mark and takes the four characters that end there:
            // "... 1.00 ~" gives "1.00". Four characters hold a ratio below 10 with two decimals.
            std::string ratio = line.substr(line.find_last_not_of(" ~") - 3, 4);
            ratios.push_back(ratio);
        }
    }
    return ratios;
}

} // namespace

// Checks the files of a finished run, so the caller must have made r.json and r.txt in the
// directory with a workstation run on 2 cores, 0.01 s per kernel and no repetition. The standard
// error passed in has to be from that same run, and the function given as run starts the program
// once more for the comparison at the end.
void expect_workstation_results_file(const std::filesystem::path& directory, const std::string& err,
                                     const std::function<program_result(const std::string&)>& run) {
    const std::string json_name = utf8_of(directory / "r.json");
    const json document = read_json(directory / "r.json");
    expect_documented_keys(document);

    EXPECT_EQ(document.at("run").at("mode"), "Workstation");
    EXPECT_EQ(document.at("run").at("core_setting"), 2);
    EXPECT_EQ(document.at("run").at("thread_count"), 2);
    EXPECT_EQ(document.at("run").at("time_per_kernel"), 0.01);
    EXPECT_EQ(document.at("run").at("verification").at("verdict"), "passed");
    // Each warning the user saw on standard error must be in the file, with the same text and in
    // the same order.
    EXPECT_EQ(document.at("run").at("warnings").get<std::vector<std::string>>(),
              warning_texts(err));
    // This is the list at the top level, which only a repeated run has; run.repetitions is a
    // different key and is there in every file.
    EXPECT_FALSE(document.contains("repetitions"));

    const std::vector<std::string> report = lines_of(read_bytes(directory / "r.txt"));
    const report_tables tables = tables_of(report);
    EXPECT_EQ(document.at("run").at("date"), field_after(report, "Date "));
    EXPECT_EQ(document.at("program").at("version"), field_after(report, "Version "));
    EXPECT_EQ(document.at("program").at("compiler"), field_after(report, "Compiler "));
    EXPECT_EQ(document.at("program").at("profile_feedback"),
              benchmark_get_build().profile_feedback);
    EXPECT_EQ(document.at("program").at("profile_training"),
              benchmark_get_build().profile_training);
    // A processor name may have blanks at its ends. field_after trims the report's text, so the
    // name from the file must be trimmed as well.
    EXPECT_EQ(trimmed(document.at("machine").at("cpu").get<std::string>()),
              field_after(report, "CPU name "));

    // The jobs in the order they run, all of one variant before the other. Two cores are too few
    // for a quad-core job, and a substituted block is not a job, so each variant has three
    // entries.
    const char* const plan[][2] = {
        {"Single core", "Non optimized"}, {"Multi core", "Non optimized"},
        {"Workstation", "Non optimized"}, {"Single core", "Optimized"},
        {"Multi core", "Optimized"},      {"Workstation", "Optimized"},
    };
    const json& jobs = document.at("jobs");
    // The count must be right before the loop, because it uses the same index for the plan.
    ASSERT_EQ(jobs.size(), 6u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const json& job = jobs[i];
        const std::string type = plan[i][0];
        const std::string variant = plan[i][1];
        EXPECT_EQ(job.at("type"), type);
        EXPECT_EQ(job.at("build_variant"), variant);
        EXPECT_EQ(job.at("threads"), type == "Single core" ? 1 : 2);
        // The workstation job spends eight times the chosen time on each kernel: 8 * 0.01 = 0.08.
        EXPECT_EQ(job.at("time_per_kernel"), type == "Workstation" ? 0.08 : 0.01);
        EXPECT_EQ(job.at("valid"), true);
        // Every kernel was timed, however busy the machine: a rate is a positive number.
        for (const json& rate : job.at("rates")) {
            EXPECT_TRUE(rate.at("mflops").is_number() && rate.at("mflops").get<double>() > 0.0)
                << type << ", " << variant << ": " << rate;
        }
        // A share stored as null becomes NaN here, which fails both comparisons and so the check.
        const double share = number(job.at("processor_share"));
        EXPECT_TRUE(share > 0.0 && share <= 1.0) << type << ", " << variant << ": " << share;
        // These two checks come first because at() throws on a missing variant or column.
        ASSERT_EQ(tables.count(variant), 1u) << variant;
        ASSERT_EQ(tables.at(variant).count(type), 1u) << type;
        const auto& column = tables.at(variant).at(type);
        for (const char* statistic : {"Maximum", "Average", "Geometric", "Harmonic", "Minimum"}) {
            // The report's row label with a small first letter is the key in the file: "Maximum"
            // becomes "maximum".
            std::string key = statistic;
            key[0] = static_cast<char>(key[0] - 'A' + 'a');
            // The report has only rounded figures, so the file's full number is rounded in the
            // same way and the texts are compared.
            EXPECT_EQ(printed(number(job.at("statistics").at(key))), column.at(statistic))
                << type << ", " << variant << ": " << statistic;
        }
        // A job's score is the geometric mean of its rates, so the same cell of the report must
        // show it.
        EXPECT_EQ(printed(number(job.at("score"))), column.at("Geometric"));
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            EXPECT_EQ(printed(number(job.at("rates").at(k).at("mflops"))),
                      column.at(std::to_string(k + 1)))
                << type << ", " << variant << ": kernel " << k + 1;
        }
        if (variant == "Non optimized") {
            // "%-6.*f", then the ratio for every job but the single-core one.
            char line[128];
            // The padding is applied to the printed text and comes before the bracket: a score of
            // 8.25 gives "8.25", two blanks, and then " (ratio". The single-core line ends with
            // its score, and there the blanks are trimmed away by field_after.
            std::snprintf(line, sizeof line, "%-6s (ratio x%.1f)",
                          printed(number(job.at("score"))).c_str(), number(job.at("ratio")));
            EXPECT_EQ(field_after(report, type + " "),
                      type == "Single core" ? printed(number(job.at("score"))) : line)
                << type;
        }
    }
    const double overall = number(document.at("overall_result"));
    const double optimized = number(document.at("optimized_score"));
    // The same score is stored in two places of the file. A score that is not finite is null in
    // both, and same_number accepts that where == would not.
    EXPECT_TRUE(
        same_number(number(document.at("variants").at("non_optimized").at("score")), overall));
    EXPECT_TRUE(
        same_number(number(document.at("variants").at("optimized").at("score")), optimized));
    EXPECT_EQ(field_after(report, "OVERALL RESULT "), printed(overall));
    char optimized_line[128];
    std::snprintf(optimized_line, sizeof optimized_line, "%s (optimized ratio x%.1f)",
                  printed(optimized).c_str(), number(document.at("optimized_ratio")));
    EXPECT_EQ(field_after(report, "Optimized score "), optimized_line);

    // The file against itself: every ratio is exactly 1.
    program_result compared = run("--compare " + in_quotes(json_name) + " " + in_quotes(json_name));
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    const std::vector<std::string> ratios = ratio_cells(compared.out);
    // One row for each of the 6 jobs, 2 for the overall and the optimized score, and a table of
    // all kernels for each job: 6 + 2 + 6 * 24 = 152.
    EXPECT_EQ(ratios.size(), 6u + 2u + 6u * KERNEL_COUNT) << compared.out;
    for (const std::string& ratio : ratios) {
        EXPECT_EQ(ratio, "1.00") << compared.out;
    }
}

// The report name is given along with --version to show that it has no effect: the directory must
// still be empty at the end.
TEST_F(EndToEnd, VersionPrintsOneLineAndRunsNothing) {
    program_result result = run("--version -o " + in_quotes(report_name()));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("morvanic-benchmark 3.0.0 (", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("; optimized -O"), std::string::npos) << result.out;
    // The line names the level this machine can run, so the expected text is asked from the
    // platform code at run time and cannot be a constant.
    const std::string level = platform::isa_level_name(platform::highest_runnable_isa_level());
    EXPECT_NE(result.out.find(" for " + level + ","), std::string::npos) << level << result.out;
    // Optimized rates of builds with and without profile feedback are not alike: the line
    // says which this one is.
    EXPECT_EQ(result.out.find(" with profile feedback for ") != std::string::npos,
              benchmark_get_build().profile_feedback)
        << result.out;
    EXPECT_NE(result.out.find(", non-optimized -O0"), std::string::npos) << result.out;
    // The first line feed is also the last character, which means exactly one line, properly
    // ended.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one line: " << result.out;
    EXPECT_TRUE(directory_is_empty());
}

// Makes two results files with repeated runs of the Manual job, works out the statistics of the
// first from its single scores, and then compares the files with each other and the first with
// itself.
TEST_F(EndToEnd, RepeatedRunsSummariseTheMedianAndTheirSpreadAndCompareWithEachOther) {
    const std::string first = utf8_of(directory / "a.json");
    program_result result = run("-t 0.01 -j 1 --repeat 3 -o " + in_quotes(report_name()) +
                                " --export-json " + in_quotes(first));
    // The checks that follow need the exported file, so a failed run must end the test here.
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("Repetitions: .................. 3\n"), std::string::npos);
    // The first and the last step of the progress show that the repetition is counted outside the
    // run, and the run outside the kernel.
    for (const char* progress :
         {"] - Repetition 1/3 | Manual | Non optimized | Run 1/3 | Kernel 1/24",
          "] - Repetition 3/3 | Manual | Non optimized | Run 3/3 | Kernel 24/24",
          "[100%] - Repetition 3/3 | Done!"}) {
        EXPECT_NE(result.out.find(progress), std::string::npos) << progress;
    }
    const json document = read_json(directory / "a.json");
    expect_documented_keys(document);
    ASSERT_EQ(document.at("repetitions").size(), 3u);
    EXPECT_EQ(document.at("run").at("repetitions"), 3);

    std::vector<double> scores;
    for (const json& repetition : document.at("repetitions")) {
        ASSERT_EQ(repetition.at("jobs").size(), 1u);
        scores.push_back(number(repetition.at("jobs").at(0).at("score")));
    }
    // Sorting a copy keeps the original order, in which a position still tells the repetition it
    // came from.
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    // The file counts repetitions from 1, so one is taken off to index the scores; the check of
    // the range must come before that use.
    const int median = document.at("run").at("median_repetition").get<int>() - 1;
    ASSERT_TRUE(median >= 0 && median < 3);
    // Compares the score and not its position, because with two equal scores either repetition may
    // be named as the median.
    EXPECT_EQ(scores[median], sorted[1]);
    EXPECT_TRUE(same_number(number(document.at("jobs").at(0).at("score")), sorted[1]));

    const json& spread = document.at("spread").at("jobs").at(0).at("score");
    EXPECT_TRUE(same_number(number(spread.at("median")), sorted[1]));
    EXPECT_TRUE(same_number(number(spread.at("min")), sorted[0]));
    EXPECT_TRUE(same_number(number(spread.at("max")), sorted[2]));
    const double mean = (scores[0] + scores[1] + scores[2]) / 3.0;
    // The tolerance is relative to the mean, as the sum may be rounded differently in the program
    // and here.
    EXPECT_NEAR(number(spread.at("mean")), mean, 1e-9 * mean);
    double squares = 0.0;
    for (double score : scores) {
        squares += (score - mean) * (score - mean);
    }
    // Divides by 2, one less than the number of scores, which is the sample standard deviation.
    // Scores of 1, 2 and 3 would have the mean 2, a sum of squares of 2, a deviation of 1 and a cv
    // of 0.5.
    EXPECT_NEAR(number(spread.at("stddev")), std::sqrt(squares / 2.0), 1e-9 * mean);
    EXPECT_NEAR(number(spread.at("cv")), std::sqrt(squares / 2.0) / mean, 1e-9);

    // The summary is the median repetition's, and its extra line says what the file says.
    const std::vector<std::string> out = lines_of(result.out);
    char summary_line[128];
    // A Manual run has no single-core score to divide by, and its ratio is given as 0.0.
    std::snprintf(summary_line, sizeof summary_line, "%-6s (ratio x0.0)",
                  printed(sorted[1]).c_str());
    // The label "Manual " also starts the spread line. field_after returns the first match, so the
    // summary has to be printed before the spread.
    EXPECT_EQ(field_after(out, "Manual "), summary_line);
    char spread_line[256];
    // The file stores the cv as a fraction and the line shows it in percent: 0.0123 becomes "1.23
    // %".
    std::snprintf(spread_line, sizeof spread_line, "median %s, min %s, max %s, CV %.2f %%",
                  printed(number(spread.at("median"))).c_str(),
                  printed(number(spread.at("min"))).c_str(),
                  printed(number(spread.at("max"))).c_str(), 100.0 * number(spread.at("cv")));
    // The line feeds on both sides make this a match of the whole line. The label is padded to the
    // width of "OVERALL RESULT".
    EXPECT_NE(result.out.find("\nManual         - " + std::string(spread_line) + "\n"),
              std::string::npos)
        << result.out.substr(result.out.rfind("Done!"));
    // Without an overall result every repetition counts as 0, and the variation is then printed as
    // 0.00 % although its mean is 0.
    EXPECT_NE(result.out.find("\nOVERALL RESULT - median 0.000, min 0.000, max 0.000, CV 0.00 %\n"),
              std::string::npos);
    // The reports are the median repetition's.
    const report_tables tables = tables_of(lines_of(read_bytes(directory / "r.txt")));
    // This has to be read before the second run, which is given the same report name.
    EXPECT_EQ(tables.at("Non optimized").at("Manual").at("Geometric"), printed(sorted[1]));

    // Two real files of the same kind of run, and one against itself.
    const std::string second = utf8_of(directory / "b.json");
    ASSERT_EQ(run("-t 0.01 -j 1 --repeat 2 -o " + in_quotes(report_name()) + " --export-json " +
                  in_quotes(second))
                  .exit_status,
              0);
    program_result compared = run("--compare " + in_quotes(first) + " " + in_quotes(second));
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    // Three repetitions against two are no reason for a warning, since the spreads already account
    // for them.
    EXPECT_EQ(compared.out.find("Warning"), std::string::npos) << compared.out;
    const std::vector<std::string> ratios = ratio_cells(compared.out);
    // One job, the two total scores and one table of 24 kernels make 27 ratios.
    ASSERT_EQ(ratios.size(), 1u + 2u + KERNEL_COUNT) << compared.out;
    // Two real runs differ from one time to the next, so only a positive value can be required. A
    // cell without a value would be read as 0 and fail.
    EXPECT_GT(std::strtod(ratios[0].c_str(), nullptr), 0.0) << compared.out;

    compared = run("--compare " + in_quotes(first) + " " + in_quotes(first));
    EXPECT_EQ(compared.exit_status, 0);
    const std::vector<std::string> lines = lines_of(compared.out);
    const std::string manual_row =
        *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("Manual, Non optimized ", 0) == 0;
        });
    // The last seven characters are a blank, the ratio and the mark. Both files have a spread and
    // the difference is 0, so the mark must be there however much the three scores vary.
    EXPECT_EQ(manual_row.substr(manual_row.size() - 7), " 1.00 ~") << compared.out;

    program_result missing =
        run("--compare " + in_quotes(first) + " " + in_quotes(utf8_of(directory / "none.json")));
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("morvanic-benchmark: cannot compare \"", 0), 0u) << missing.err;
    // The only line feed is at the end, so the error is a single line even though a good file was
    // read as well.
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
}
