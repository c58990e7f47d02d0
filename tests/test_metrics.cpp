// The figures for Prometheus (--metrics): the text format's rules for label values and numbers,
// the families of a run and of the fleet report, and the real program writing both.

#include "benchmark/run_record.h"
#include "platform/processor_features.h"
#include "records/suite_shape.h"
#include "records/warning_kinds.h"
#include "report/metrics_file.h"
#include "report/metrics_text.h"
#include "tests/program_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One sample line taken apart. The value stays text, so a test can check the exact spelling of a
// number ("3e+09", "NaN") and call std::stod only where the figure itself matters.
struct sample {
    std::string name;
    std::map<std::string, std::string> labels; // values unescaped
    std::string value;
};

// Reads a file of the text format as Prometheus's parser does, failing the test at the first
// line it would refuse: every sample belongs to the family its TYPE line started, label values
// use only the three escapes the format knows, no series appears twice.
std::vector<sample> parsed_metrics(const std::string& text) {
    std::vector<sample> samples;
    std::set<std::string> families;
    // Holds each line up to the space before its value, that is, the name with its label block as
    // written. The same labels in another order would therefore count as a different series here.
    std::set<std::string> series;
    // Empty until the first TYPE line, so a sample that comes before one fails the name comparison
    // below.
    std::string family;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // std::getline returns a last line without its line end just like the others, so a truncated
    // file would go unnoticed without this separate check.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has no line end";
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": " + line;
        // getline strips just the '\n'; a file written with CRLF line ends would keep the '\r' at
        // the end of each value.
        EXPECT_EQ(line.find('\r'), std::string::npos) << where;
        if (line.rfind("# HELP ", 0) == 0) {
            continue;
        }
        if (line.rfind("# TYPE ", 0) == 0) {
            // 7 is the length of "# TYPE ". Reading into family also switches the family that the
            // following samples are compared with.
            std::istringstream words(line.substr(7));
            std::string type;
            words >> family >> type;
            EXPECT_TRUE(families.insert(family).second) << "a family twice, " << where;
            EXPECT_EQ(type, "gauge") << where;
            EXPECT_EQ(family.rfind("morvanic_benchmark_", 0), 0u) << where;
            continue;
        }
        sample s;
        std::size_t at = 0;
        // The cast matters: std::isalnum is undefined for a negative char, which a byte above 0x7f
        // is where char is signed.
        while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) ||
                                    line[at] == '_' || line[at] == ':')) {
            s.name += line[at++];
        }
        EXPECT_EQ(s.name, family) << "a sample outside its family, " << where;
        // The label block is optional; a sample without labels goes straight to the check for the
        // space.
        if (at < line.size() && line[at] == '{') {
            ++at;
            while (at < line.size() && line[at] != '}') {
                // The label name is whatever stands between the current position and the next ="
                // pair. When no such pair follows, there is no position to go on from, so parsing
                // stops and the samples read so far are returned.
                const std::size_t equals = line.find("=\"", at);
                if (equals == std::string::npos) {
                    ADD_FAILURE() << where;
                    return samples;
                }
                const std::string label = line.substr(at, equals - at);
                std::string value;
                at = equals + 2;
                // Runs to the first unescaped quote, so commas, braces and spaces inside a value
                // are ordinary characters and do not end the label or the block.
                while (at < line.size() && line[at] != '"') {
                    if (line[at] == '\\') {
                        // A backslash as the last character of the line has nothing after it; '\0'
                        // stands in for that and fails the check that follows.
                        const char escaped = at + 1 < line.size() ? line[at + 1] : '\0';
                        EXPECT_TRUE(escaped == '\\' || escaped == '"' || escaped == 'n')
                            << "an escape the format does not know, " << where;
                        value += escaped == 'n' ? '\n' : escaped;
                        at += 2;
                    } else {
                        value += line[at++];
                    }
                }
                // emplace refuses a key that is already there, so a label name used twice within
                // one sample fails here.
                EXPECT_TRUE(s.labels.emplace(label, value).second) << where;
                at += 1; // the closing quote
                if (at < line.size() && line[at] == ',') {
                    ++at;
                }
            }
            ++at; // the closing brace
        }
        EXPECT_TRUE(at < line.size() && line[at] == ' ') << where;
        // Everything after the one space counts as the value, so extra text such as a timestamp
        // would show up in the exact comparisons.
        s.value = line.substr(at + 1);
        EXPECT_TRUE(series.insert(line.substr(0, at)).second) << "a series twice, " << where;
        samples.push_back(s);
    }
    return samples;
}

// Takes the family name without its common prefix and keeps the order of the file, which the tests
// rely on when they index the result. The result is empty when the family has no samples.
std::vector<sample> samples_named(const std::vector<sample>& samples, const std::string& name) {
    std::vector<sample> found;
    for (const sample& s : samples) {
        if (s.name == "morvanic_benchmark_" + name) {
            found.push_back(s);
        }
    }
    return found;
}

// A run of two jobs, one of them with a kernel that could not be timed, and two warnings.
run_record two_job_run(const std::string& label, const std::string& cpu) {
    run_record record;
    record.program.version = "3.0.0";
    record.program.optimized_isa = "x86-64-v3";
    record.program.profile_feedback = true;
    record.machine.cpu = cpu;
    record.machine.architecture = "x86-64";
    record.label = label;
    record.used.execution_mode = MODE_FULL;
    record.start_time = "2026-12-18T05:00:00Z";
    record.wall_seconds = 12.5;
    repetition_record repetition;
    for (const build_variant variant : {VARIANT_NON_OPTIMIZED, VARIANT_OPTIMIZED}) {
        job_record job;
        job.job_type = JOB_SINGLE_CORE;
        job.build_variant = variant;
        job.block.valid = 1;
        // These job scores differ from the variant scores set below (800 against 812.25, 3000
        // against 2999.5), so a test can tell from the value which of the two a metric was taken
        // from.
        job.block.score = variant == VARIANT_OPTIMIZED ? 3000.0 : 800.0;
        for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
            // Kernel numbers start at 1 and indexes at 0: index 6 is kernel 7 with a rate of 700.
            job.block.rates[kernel] = 100.0 * (kernel + 1);
        }
        repetition.jobs.push_back(job);
    }
    // Index 11 is kernel 12 of the optimized job, the one without a usable rate.
    repetition.jobs[1].block.rates[11] = std::numeric_limits<double>::quiet_NaN();
    // The first job was measured by the probes and kept its passes; the second as a file from
    // before either was recorded.
    repetition.jobs[0].throughput_before = 0.020;
    repetition.jobs[0].throughput_after = 0.025;
    repetition.jobs[0].passes_known = true;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
            // The factor is 1, 2 and 3 for the first three passes, the same for each kernel, which
            // makes the spread between the slowest and the fastest pass easy to work out.
            repetition.jobs[0].pass_rates[pass][kernel] = 100.0 * (kernel + 1) * (1.0 + pass);
        }
    }
    repetition.variants[VARIANT_NON_OPTIMIZED].score = 812.25;
    repetition.variants[VARIANT_OPTIMIZED].score = 2999.5;
    record.repetitions.push_back(repetition);
    // Contention is listed twice, so a count per kind has to give 2 and not merely note that it
    // occurred.
    record.warning_kinds = {WARNING_CONTENTION, WARNING_SHORT_TIME, WARNING_CONTENTION};
    return record;
}

} // namespace

TEST(MetricsText, LabelValuesAndNumbersFollowTheFormat) {
    const struct {
        std::string text;
        std::string written;
    } labels[] = {
        {"n17", "n17"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\node", "C:\\\\node"},
        // Controls and broken bytes as the program shows every text from a file, so a value
        // is valid UTF-8 on one line.
        {"a\nb", "a\\\\u000ab"},
        {"x\x1b[31m", "x\\\\u001b[31m"},
        {"node\xff", "node\\\\xff"},
        {"Grüße 日本", "Grüße 日本"},
    };
    for (const auto& c : labels) {
        EXPECT_EQ(metric_label_value(c.text), c.written) << c.text;
    }
    EXPECT_EQ(metric_value(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(metric_value(std::numeric_limits<double>::infinity()), "+Inf");
    EXPECT_EQ(metric_value(-std::numeric_limits<double>::infinity()), "-Inf");
    EXPECT_EQ(metric_value(812250000.0), "812250000");
    // Together with the next check this asks for the fewest digits that still read back exactly: a
    // fixed 17 digits would give 0.10000000000000001 here, and six digits would lose 1/3.
    EXPECT_EQ(metric_value(0.1), "0.1");
    EXPECT_EQ(std::stod(metric_value(1.0 / 3.0)), 1.0 / 3.0); // reads back as the same double
}

TEST(MetricsText, StartTimesAreReadOnlyInTheProgramsOwnForm) {
    // The epoch itself is a valid time and gives 0, so 0 cannot signal unreadable text; that is
    // why the refused forms below give NaN. The leap day case is one second before 1 March 2024.
    EXPECT_EQ(unix_seconds_of_utc_text("1970-01-01T00:00:00Z"), 0.0);
    EXPECT_EQ(unix_seconds_of_utc_text("2025-03-01T12:00:00Z"), 1740830400.0);
    EXPECT_EQ(unix_seconds_of_utc_text("2024-02-29T23:59:59Z"), 1709251199.0);
    for (const char* other :
         {"", "2025-03-01 12:00:00Z", "2025-03-01T12:00:00", "2025-13-01T12:00:00Z",
          "2025-03-01T12:00:00+01:00", "zzzz-03-01T12:00:00Z"}) {
        // NaN compares unequal even to itself, so the result needs std::isnan instead of
        // EXPECT_EQ.
        EXPECT_TRUE(std::isnan(unix_seconds_of_utc_text(other))) << other;
    }
}

TEST(MetricsText, ASeriesIsWrittenOnce) {
    metrics_text out;
    // The family is passed as plain "x", yet the parser accepts just prefixed names, so family()
    // has to add the prefix itself.
    out.family("x", "gauge", "A test family.");
    out.sample({{"machine", "a"}}, 1.0);
    out.sample({{"machine", "a"}}, 2.0);
    out.sample({{"machine", "b"}}, 3.0);
    const std::vector<sample> samples = parsed_metrics(out.text());
    ASSERT_EQ(samples.size(), 2u);
    // For a repeated series the first value is kept: 1 stays and the later 2 is dropped.
    EXPECT_EQ(samples[0].value, "1");
    EXPECT_EQ(samples[1].labels.at("machine"), "b");
}

TEST(RunMetrics, HoldTheMedianRepetitionsFiguresInBaseUnits) {
    const std::vector<sample> samples =
        parsed_metrics(run_metrics_text(two_job_run("n1", "Example CPU")));
    // Returns an empty sample when nothing is found, so the checks after it fail with a message
    // instead of indexing an empty vector. ASSERT macros cannot be used here because they return
    // without a value.
    const auto one = [&](const std::string& name) {
        const std::vector<sample> found = samples_named(samples, name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? sample{} : found[0];
    };
    // Records hold millions of operations per second and metrics hold single ones: 812.25 becomes
    // 812250000. The figure comes from the non-optimized variant's score, not from that job's 800.
    EXPECT_EQ(one("overall_result_flops").value, "812250000");
    EXPECT_EQ(one("optimized_score_flops").value, "2999500000");
    EXPECT_EQ(one("run_duration_seconds").value, "12.5");
    EXPECT_EQ(one("run_start_time_seconds").value, "1797570000");
    const sample info = one("info");
    // The constant 1 carries no information; the facts of the run are in the labels.
    EXPECT_EQ(info.value, "1");
    EXPECT_EQ(info.labels, (std::map<std::string, std::string>{{"version", "3.0.0"},
                                                               {"instruction_set", "x86-64-v3"},
                                                               {"profile_feedback", "true"},
                                                               {"architecture", "x86-64"},
                                                               {"label", "n1"},
                                                               {"cpu", "Example CPU"},
                                                               {"mode", "full"}}));

    const std::vector<sample> jobs = samples_named(samples, "job_score_flops");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].labels.at("benchmark_job"), "single_core");
    EXPECT_EQ(jobs[1].labels.at("build"), "optimized");
    // 3000 million is spelled "3e+09" because that is shorter than ten digits, while 812250000
    // above is shorter than 8.1225e+08 and stays plain.
    EXPECT_EQ(jobs[1].value, "3e+09");

    // Only what was measured: the first job's probe change and pass spread; no two jobs of
    // one build, so no disagreement.
    const std::vector<sample> throughput = samples_named(samples, "job_throughput_change_ratio");
    ASSERT_EQ(throughput.size(), 1u);
    EXPECT_EQ(throughput[0].labels.at("build"), "non_optimized");
    // The ratio is the throughput before over the one after, less one: 0.020 / 0.025 - 1 is about
    // -0.2, negative when the probe ran faster after the job.
    EXPECT_EQ(std::stod(throughput[0].value), 0.020 / 0.025 - 1.0); // read back exactly
    const std::vector<sample> spread = samples_named(samples, "job_pass_spread_ratio");
    ASSERT_EQ(spread.size(), 1u);
    // Rates of x, 2x and 3x give (3x - x) / x = 2. The tolerance allows for rounding along the
    // way.
    EXPECT_NEAR(std::stod(spread[0].value), 2.0, 1e-12); // pass 3 at three times pass 1
    EXPECT_TRUE(samples_named(samples, "run_pass_disagreement_ratio").empty());

    const std::vector<sample> kernels = samples_named(samples, "kernel_rate_flops");
    // The first job's kernels come first, then the second job's, so KERNEL_COUNT + 11 below is
    // kernel 12 of the optimized job.
    ASSERT_EQ(kernels.size(), 2u * KERNEL_COUNT);
    EXPECT_EQ(kernels[6].labels.at("kernel"), "7");
    EXPECT_EQ(kernels[6].labels.at("kernel_name"), kernel_names[6]);
    EXPECT_EQ(kernels[6].labels.at("instruction_set"), platform::isa_level_name(0)); // the baseline
    EXPECT_EQ(kernels[6].value, "7e+08");
    EXPECT_EQ(kernels[KERNEL_COUNT + 11].labels.at("instruction_set"), "x86-64-v3");
    // A kernel without a usable rate keeps its sample and reports NaN; dropping it would also
    // break the count above.
    EXPECT_EQ(kernels[KERNEL_COUNT + 11].value, "NaN");

    std::map<std::string, std::string> warnings;
    for (const sample& s : samples_named(samples, "run_warnings")) {
        warnings[s.labels.at("kind")] = s.value;
    }
    // Kinds that did not occur are written too, with 0, so each series exists in a run without
    // warnings.
    EXPECT_EQ(warnings, (std::map<std::string, std::string>{{"contention", "2"},
                                                            {"speed_change", "0"},
                                                            {"short_time", "1"},
                                                            {"rate_not_finite", "0"},
                                                            {"other", "0"}}));
}

TEST(RunMetrics, NoTextFromOutsideBreaksTheFileOrAddsASample) {
    // Tries each way out of a label value: a quote and brace that close it, a line feed followed
    // by a forged sample and a TYPE line, and a final backslash that would escape the closing
    // quote.
    const std::string hostile =
        "x\"} 1\nmorvanic_benchmark_overall_result_flops 0\n# TYPE a gauge\\";
    // 0xc3 starts a two-byte UTF-8 sequence; with nothing after it the text is not valid UTF-8.
    const std::string text = run_metrics_text(two_job_run(hostile, hostile + "\xc3"));
    const std::vector<sample> samples = parsed_metrics(text);
    // The count of a run with plain texts is the reference, so a forged line would show as an
    // extra sample.
    EXPECT_EQ(samples.size(), parsed_metrics(run_metrics_text(two_job_run("n1", "c"))).size());
    const std::vector<sample> info = samples_named(samples, "info");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].labels.at("label"),
              "x\"} 1\\u000amorvanic_benchmark_overall_result_flops 0\\u000a# TYPE a gauge\\");
    EXPECT_EQ(info[0].labels.at("cpu").substr(info[0].labels.at("cpu").size() - 4), "\\xc3");
    EXPECT_EQ(samples_named(samples, "overall_result_flops").size(), 1u);
}

namespace {

// JSON has no NaN, so null is read as one. metric_value then spells it "NaN", and the comparison
// of texts still works for a score that is not finite.
double number_of(const nlohmann::json& value) {
    return value.is_null() ? std::numeric_limits<double>::quiet_NaN() : value.get<double>();
}

} // namespace

TEST_F(EndToEnd, MetricsOfARunAndOfTheFleetReport) {
    const std::string metrics = utf8_of(directory / "run.prom");
    const std::string results = utf8_of(directory / "run.json");
    // The this-> is needed: inside its own initializer, run already names the local variable and
    // hides the fixture's method.
    const program_result run =
        this->run("-t 0 -j 1 --no-progress --label n7 -o " + in_quotes(report_name()) +
                  " --export-json " + in_quotes(results) + " --metrics " + in_quotes(metrics));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(read_bytes(path_from_utf8(results)));
    const std::vector<sample> samples = parsed_metrics(read_bytes(path_from_utf8(metrics)));
    // A Manual run: its one job's score, and no overall result to claim.
    EXPECT_TRUE(samples_named(samples, "overall_result_flops").empty());
    const std::vector<sample> job = samples_named(samples, "job_score_flops");
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].labels.at("benchmark_job"), "manual");
    // Both sides go through the same scaling and the same formatting, so the texts can be compared
    // exactly although the score differs from run to run.
    EXPECT_EQ(job[0].value, metric_value(number_of(document["jobs"][0]["score"]) * 1e6));
    EXPECT_EQ(samples_named(samples, "info").at(0).labels.at("label"), "n7");
    EXPECT_EQ(samples_named(samples, "kernel_rate_flops").size(),
              document["jobs"].size() * KERNEL_COUNT);

    // The fleet report of that file, its verdicts as metrics.
    const std::string fleet_metrics = utf8_of(directory / "fleet.prom");
    // Reads the JSON file the first command exported, so the order of the two commands matters.
    const program_result fleet =
        this->run("--report " + in_quotes(results) + " -o " + in_quotes(utf8_of(directory / "f")) +
                  " --metrics " + in_quotes(fleet_metrics));
    ASSERT_EQ(fleet.exit_status, 0) << fleet.err;
    const std::vector<sample> verdicts = parsed_metrics(read_bytes(path_from_utf8(fleet_metrics)));
    const std::vector<sample> verdict = samples_named(verdicts, "fleet_verdict");
    ASSERT_EQ(verdict.size(), 1u);
    // The machine goes by the label given to the run with --label.
    EXPECT_EQ(verdict[0].labels.at("machine"), "n7");
    EXPECT_EQ(verdict[0].labels.at("verdict"), "pass");
    EXPECT_EQ(verdict[0].value, "0");
    EXPECT_EQ(samples_named(verdicts, "fleet_reference_ratio").at(0).value, "1");
    for (const sample& count : samples_named(verdicts, "fleet_machines")) {
        // The family has samples for verdicts that no machine got as well; those must read 0, and
        // "pass" counts the single machine.
        EXPECT_EQ(count.value, count.labels.at("verdict") == "pass" ? "1" : "0");
    }
    // Nothing but the outputs asked for (and the reports' lock file): no temporary file is left
    // beside them.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        left.insert(utf8_of(entry.path().filename()));
    }
    // The exact set is compared, so a leftover file fails the test just as a missing output does.
    // r and f are the base names given with -o; each yields an .html and a .txt file.
    EXPECT_EQ(left, (std::set<std::string>{"r.html", "r.txt", "run.json", "run.prom", "f.html",
                                           "f.txt", "fleet.prom", "morvanic-benchmark.lock"}));
}

TEST_F(EndToEnd, AMetricsFileIsCheckedBeforeTheRunAndNeverOneOfTheOtherOutputs) {
    // Same file as a report: refused before anything runs.
    const program_result same = run("-t 0 -j 1 --no-progress -o " + in_quotes(report_name()) +
                                    " --metrics " + in_quotes(report_name() + ".txt"));
    // Status 2 marks a refused command line; the path that cannot be written further down gives 1
    // instead. The -o base name plus ".txt" is the text report, hence the clash.
    EXPECT_EQ(same.exit_status, 2);
    EXPECT_NE(same.err.find("and the metrics file"), std::string::npos) << same.err;
    // A folder that does not exist: found before the first job, nothing written.
    const std::string missing = utf8_of(directory / "missing" / "m.prom");
    const program_result unwritable = run("-t 0 -j 1 --no-progress -o " + in_quotes(report_name()) +
                                          " --metrics " + in_quotes(missing));
    EXPECT_EQ(unwritable.exit_status, 1);
    EXPECT_NE(
        unwritable.err.find("morvanic-benchmark: cannot write metrics file \"" + missing + "\""),
        std::string::npos)
        << unwritable.err;
    EXPECT_EQ(unwritable.out.find("Overall"), std::string::npos) << unwritable.out;
    // Nothing is cleaned up between the commands, so this covers the refused first one too:
    // neither left a report or a lock file behind.
    EXPECT_TRUE(directory_is_empty());
    // The fleet report's metrics file is refused as the reports' lock file, before any read.
    const program_result lock = run("--report " + in_quotes(utf8_of(directory / "none.json")) +
                                    " -o " + in_quotes(report_name()) + " --metrics " +
                                    in_quotes(utf8_of(directory / "morvanic-benchmark.lock")));
    // none.json is not created by this test, so status 2 with the lock file message, rather than a
    // complaint about the input, shows which check comes first.
    EXPECT_EQ(lock.exit_status, 2);
    EXPECT_NE(lock.err.find("the reports' lock file"), std::string::npos) << lock.err;
}
