// The results file of filed objects: numbers that survive the trip through the text, values
// that are not finite, a comment that is not UTF-8, and a record that reads back as written.

#include "benchmark/benchmark_object.h"
#include "benchmark/statistics.h"
#include "records/warning_kinds.h"
#include "report/json_document.h"
#include "report/results_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// A Manual plan whose job has filed the given rates; the cross-check passed.
benchmark_ptr filed_manual_object(const double (&rates)[KERNEL_COUNT]) {
    // Fills the object by hand, without running a kernel, and hands ownership to the caller. The
    // record functions below take the raw pointer, so the returned benchmark_ptr has to outlive
    // the call that receives object.get().
    benchmark_ptr object(benchmark_create());
    object->execution_mode = MODE_MANUAL;
    object->core_count = 1;
    object->time_per_kernel = 0.25;
    // Planning comes after the mode and the core count are set, and before job_count is read
    // below.
    benchmark_plan_jobs(object.get());
    result_block& block = object->results[VARIANT_NON_OPTIMIZED][JOB_MANUAL];
    std::copy(std::begin(rates), std::end(rates), block.rates);
    // The statistics are worked out from the rates, so this has to follow the copy. A test that
    // changes a rate afterwards must compute them again.
    compute_block_statistics(&block);
    // With next_job level with job_count no planned job is left to run, so the object stands as a
    // finished run.
    object->next_job = object->job_count;
    object->verification.verdict = VERIFICATION_PASSED;
    // The last fingerprint of the optimized variant. The file lists the passes one after the
    // other, 24 kernels each, so [2][23] lands at 2 * 24 + 23 = 71. The high bit is set, so the
    // value would not fit a signed 64-bit number.
    object->verification.fingerprints[VARIANT_OPTIMIZED][2][23] = 0xfedcba9876543210u;
    return object;
}

} // namespace

TEST(ResultsJson, NumbersRoundTripAndValuesThatAreNotFiniteAreNull) {
    double rates[KERNEL_COUNT];
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        // The rates rise with k, from about 0.167 at k = 0 to 1.7 at k = 23, which makes rates[0]
        // the minimum expected further down.
        rates[k] = 0.1 + 0.2 * (k + 1) / 3.0; // no short decimal form
    }
    // Index 4 is kernel 5, since the file counts kernels from 1. The other rates stay finite, to
    // show that one bad value does not spoil its neighbours.
    rates[4] = std::numeric_limits<double>::infinity();
    benchmark_ptr object = filed_manual_object(rates);
    // The space after \xfe also ends the hex escape; without it the "e" of "end" would be taken as
    // another hex digit.
    object->comment = "ok \xff\xfe end"; // not UTF-8

    run_context context;
    context.given.execution_mode = MODE_MANUAL;
    context.given.time_per_kernel = 0.25;
    // Parsing throws on text that is not valid JSON, which fails the test. So a bare "inf" or a
    // raw 0xff byte in the output would already be caught here.
    const auto document =
        nlohmann::json::parse(results_json_text(record_run(context, {object.get()})));

    // at() throws on a missing key or index, whereas operator[] must not be used for a missing key
    // of a const document.
    const auto& job = document.at("jobs").at(0);
    EXPECT_EQ(job.at("type"), "Manual");
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const auto& rate = job.at("rates").at(k);
        EXPECT_EQ(rate.at("kernel"), k + 1);
        if (k == 4) {
            EXPECT_TRUE(rate.at("mflops").is_null());
        } else {
            // Compared exactly, not with a tolerance: the text has to hold enough digits, up to 17
            // significant ones, to give back the very same double.
            EXPECT_EQ(rate.at("mflops").get<double>(), rates[k]) << "kernel " << k + 1;
        }
    }
    // An infinite rate makes the maximum and the average infinite as well.
    EXPECT_TRUE(job.at("statistics").at("maximum").is_null());
    // Infinity cannot be the minimum, so this statistic stays finite and has to survive the text
    // exactly.
    EXPECT_EQ(job.at("statistics").at("minimum").get<double>(), rates[0]);
    // Each of the two bad bytes is replaced on its own by U+FFFD, which is ef bf bd in UTF-8; the
    // text around them is kept.
    EXPECT_EQ(document.at("run").at("comment"), "ok \xef\xbf\xbd\xef\xbf\xbd end");
    // A Manual run has no overall result: the optimized ratio is 0 / 0.
    EXPECT_EQ(document.at("overall_result"), 0.0);
    // JSON has no form for NaN, so it is written as null just as infinity is. The key stays in the
    // document.
    EXPECT_TRUE(document.at("optimized_ratio").is_null());
    const auto& fingerprints = document.at("run").at("verification").at("fingerprints");
    // 72 is 3 passes of 24 kernels in one flat list. Each entry is a string of 16 lowercase hex
    // digits padded with zeros, because many JSON readers hold numbers as doubles and would lose
    // bits above 2^53.
    ASSERT_EQ(fingerprints.at("optimized").size(), 72u);
    EXPECT_EQ(fingerprints.at("optimized").at(71), "fedcba9876543210");
    EXPECT_EQ(fingerprints.at("non_optimized").at(0), "0000000000000000");
    // context.repeated was not set, so the keys of a repeated run are absent altogether instead of
    // being empty.
    EXPECT_FALSE(document.contains("repetitions"));
    EXPECT_FALSE(document.contains("spread"));
}

TEST(ResultsJson, RepeatedRunsHoldEveryRepetitionAndTheSpreadOfEachScore) {
    double rates[3][KERNEL_COUNT];
    for (int r = 0; r < 3; ++r) {
        // With every rate of a repetition equal, its geometric mean is that same rate, so the
        // scores are known in advance: 10, 20 and 30.
        std::fill(std::begin(rates[r]), std::end(rates[r]), 10.0 * (r + 1)); // 10, 20, 30
    }
    // Passed out of order, with scores 30, 10 and 20. The median is then the last one, and code
    // that took the middle position or the first repetition would be found out.
    benchmark_ptr objects[3] = {filed_manual_object(rates[2]), filed_manual_object(rates[0]),
                                filed_manual_object(rates[1])};
    run_context context;
    context.given.execution_mode = MODE_MANUAL;
    context.repeated = true;
    // The median by score is the third object.
    const auto document = nlohmann::json::parse(results_json_text(
        record_run(context, {objects[0].get(), objects[1].get(), objects[2].get()})));

    // The repetitions are listed in the order passed, not sorted by score: index 1 is repetition
    // 2, the one that scored 10.
    ASSERT_EQ(document.at("repetitions").size(), 3u);
    EXPECT_EQ(document.at("repetitions").at(1).at("repetition"), 2);
    // Scores are geometric means: exact to rounding.
    EXPECT_NEAR(document.at("repetitions").at(1).at("jobs").at(0).at("score"), 10.0, 1e-9);
    // Repetition numbers count from 1, so 3 is objects[2], whose score is 20.
    EXPECT_EQ(document.at("run").at("median_repetition"), 3);
    // The jobs at the top of the document are those of the median repetition, not an average over
    // the three.
    EXPECT_NEAR(document.at("jobs").at(0).at("score"), 20.0, 1e-9);
    const auto& spread = document.at("spread").at("jobs").at(0).at("score");
    EXPECT_NEAR(spread.at("median"), 20.0, 1e-9);
    EXPECT_NEAR(spread.at("min"), 10.0, 1e-9);
    EXPECT_NEAR(spread.at("max"), 30.0, 1e-9);
    EXPECT_NEAR(spread.at("mean"), 20.0, 1e-9);
    // The sample standard deviation, divided by n - 1: the deviations -10, 0 and 10 give 200 / 2 =
    // 100, whose root is 10. Dividing by n would give about 8.16. The cv below is 10 / 20 = 0.5.
    EXPECT_NEAR(spread.at("stddev"), 10.0, 1e-9);
    EXPECT_NEAR(spread.at("cv"), 0.5, 1e-9);
}

TEST(ResultsJson, HostLabelAndSchedulerSayWhereTheRunRanAndAreLeftOutWhenUnknown) {
    double rates[KERNEL_COUNT];
    std::fill(std::begin(rates), std::end(rates), 1.0);
    benchmark_ptr object = filed_manual_object(rates);

    run_context context;
    context.host = "vm";
    // The name is not set here, yet the file is expected to say "slurm": it comes from the default
    // of scheduler_facts.
    platform::scheduler_facts slurm;
    slurm.job_id = 31;
    slurm.node_name = "n3";
    slurm.task_id = 2;
    slurm.cpus_on_node = 2;
    context.scheduler = slurm;
    context.label = "rack 4 / n3";
    auto document = nlohmann::json::parse(results_json_text(record_run(context, {object.get()})));
    EXPECT_EQ(document.at("machine").at("host"), "vm");
    EXPECT_EQ(document.at("run").at("label"), "rack 4 / n3");
    // The whole object is compared, so a fact that was not set must not appear in any form; an
    // extra key with a zero or an empty string would fail. The order of the keys does not matter
    // to nlohmann::json.
    EXPECT_EQ(document.at("run").at("scheduler"),
              nlohmann::json::parse(R"({"name": "slurm", "job_id": 31, "node_name": "n3",
                                        "task_id": 2, "cpus_on_node": 2})"));

    // The same object recorded again with a context that knows nothing, so the difference between
    // the two documents comes from the context alone.
    document = nlohmann::json::parse(results_json_text(record_run(run_context{}, {object.get()})));
    EXPECT_FALSE(document.at("machine").contains("host"));
    EXPECT_FALSE(document.at("run").contains("label"));
    EXPECT_FALSE(document.at("run").contains("scheduler"));
}

namespace {

// A repetition of a Full plan on 8 cores: single, quad and multi core per variant, each job's
// rates the given ones scaled by its own factor.
repetition_record full_repetition(double scale, const char* date) {
    // Builds a repetition without a benchmark object. The values are chosen to be awkward to print
    // and different from job to job, so that a lost digit or a mixed-up job shows when the record
    // is read back.
    repetition_record repetition;
    repetition.date = date;
    const struct {
        job_type type;
        int threads;
        double factor;
    } plan[] = {{JOB_SINGLE_CORE, 1, 1.0}, {JOB_QUAD_CORE, 4, 3.7}, {JOB_MULTI_CORE, 8, 6.9}};
    // The order fixes the indexes the tests use: the three non-optimized jobs come first, so
    // jobs[0] is the single-core one and jobs[1] the quad-core one, followed by the three
    // optimized jobs.
    for (build_variant variant : {VARIANT_NON_OPTIMIZED, VARIANT_OPTIMIZED}) {
        for (const auto& job : plan) {
            // Initialized by position. Many of these values are plain doubles, so a field inserted
            // or moved in job_record could shift them into the wrong places without a compile
            // error.
            job_record record{job.type,    variant,
                              job.threads, 0.5,
                              {},          0.020 + 0.001 * job.threads,
                              0.021,       {0.9 * job.threads, 1.0 * job.threads, 0.05, 1.1, 2}};
            for (int k = 0; k < KERNEL_COUNT; ++k) {
                // Adding 0.1 keeps the rate of k = 0 above zero, which a geometric mean needs, and
                // k / 7.0 mostly has no exact decimal form. Adding 1 to the variant gives the two
                // variants different rates.
                record.block.rates[k] = scale * job.factor * (variant + 1) * (0.1 + k / 7.0);
            }
            compute_block_statistics(&record.block);
            record.throughput_before = 0.030;
            // Grows with the thread count, 0.032 for one thread and 0.039 for eight, and never
            // equals the value before the job, so swapped keys would not go unnoticed.
            record.throughput_after = 0.031 + 0.001 * job.threads;
            // The single-core jobs hold their passes; the others are as a file from before
            // passes were recorded.
            record.passes_known = job.type == JOB_SINGLE_CORE;
            for (int pass = 0; pass < PASS_COUNT && record.passes_known; ++pass) {
                for (int k = 0; k < KERNEL_COUNT; ++k) {
                    // The passes lie around the rate of the block, at 0.9, 1.0 and 1.1 times its
                    // value. For jobs without known passes the loop condition is false from the
                    // start and pass_rates keeps its initial values.
                    record.pass_rates[pass][k] = record.block.rates[k] * (0.9 + 0.1 * pass);
                }
            }
            repetition.jobs.push_back(record);
        }
    }
    // Needs the complete list of jobs with their statistics, so it comes after both loops. A test
    // that alters a job has to call it again.
    derive_variants(&repetition);
    return repetition;
}

// The record most tests below start from. Several of them depend on its exact contents, such as
// the mode name, the fingerprint and which repetition is the median, so a change here can break
// their expected texts.
run_record full_record(bool repeated) {
    run_record record;
    record.program = {"3.0.0",
                      "GCC 12.2.0 x86_64-linux-gnu",
                      {"-O0 -x", "-O3 -x"},
                      "x86-64-v3",
                      "Linux x86_64",
                      true,
                      "trained natively"};
    record.machine.host = "n1.cluster.example";
    record.machine.cpu = "Example CPU";
    // Deliberately not x86-64, the value that a file without this key reads as: a reader that
    // ignored the key would fail the comparison.
    record.machine.architecture = "aarch64";
    record.machine.logical_processors = 8;
    record.machine.facts.system_name = "Linux";
    record.machine.facts.system_version = "6.1.0";
    record.machine.facts.distribution = "Debian GNU/Linux 12 (bookworm)";
    record.machine.facts.frequency_governor = "performance";
    record.machine.facts.has_load_averages = true;
    record.machine.facts.load_averages[0] = 0.52;
    // One third checks that the double survives exactly. Index 1 is left at its default, yet the
    // file still has to hold three numbers.
    record.machine.facts.load_averages[2] = 1.0 / 3.0;
    record.used = run_settings{MODE_FULL, 0.5, 8, "a comment"};
    record.given = record.used;
    // Now given and used differ in the core count, so the test notices if the file keeps just one
    // of the two.
    record.given.core_count = 0; // -j not given
    record.start_time = "2026-12-17T08:32:25Z";
    record.wall_seconds = 61.25;
    record.verification.verdict = VERIFICATION_PASSED;
    record.verification.differing_pass = -1;
    // Pass 1, kernel index 7 is entry 24 + 7 = 31 of the flat list, the index named in the error
    // of the bad-input test. The leading zero digit has to be kept in the text.
    record.verification.fingerprints[VARIANT_OPTIMIZED][1][7] = 0x0123456789abcdefu;
    record.repetitions.push_back(full_repetition(1.0, "08:32 17/12/2026"));
    // With the scales 1.0, 0.9 and 1.1 the first repetition is the median. The bad-input test
    // searches the text for "median_repetition": 1 and relies on this.
    if (repeated) {
        record.repetitions.push_back(full_repetition(0.9, "08:33 17/12/2026"));
        record.repetitions.push_back(full_repetition(1.1, "08:34 17/12/2026"));
        record.repetitions[2].warnings = {"a doubt"};
        record.repetitions[2].warning_kinds = {WARNING_SPEED_CHANGE};
        // The run repeats the warning of its third repetition with a prefix saying where it came
        // from. Texts and kinds are parallel lists, matched by index.
        record.warnings = {"repetition 3/3: a doubt"};
        record.warning_kinds = {WARNING_SPEED_CHANGE};
        record.repeated = true;
        // A task of a Slurm job array: every fact the scheduler can give.
        record.scheduler = platform::scheduler_facts{"slurm", 4711, 4700, 11, "n1", 0, 64, "fat"};
        record.label = "rack 4 / n1";
        // The median and the spread are derived from the repetitions, so they are computed after
        // the last one has been added.
        record.median_repetition = median_of(record.repetitions);
        record.spread = spread_over(record.repetitions);
    }
    return record;
}

// A failed read is reported with the reader's message, and an empty record is returned so that the
// calling test can go on. Its comparisons then fail as well; the first message is the one to look
// at.
run_record read_back(const run_record& record) {
    std::string error;
    const std::optional<run_record> read = parse_results_json(results_json_text(record), &error);
    EXPECT_TRUE(read.has_value()) << error;
    return read.value_or(run_record{});
}

} // namespace

TEST(ResultsFile, ARecordReadsBackAsWrittenAndWritesTheSameText) {
    for (bool repeated : {false, true}) {
        SCOPED_TRACE(repeated ? "repeated" : "single");
        const run_record record = full_record(repeated);
        const run_record read = read_back(record);
        EXPECT_EQ(read, record);
        // Writing what was read must give the same text, byte for byte. This also covers the form
        // of the output, such as key order and number format, which comparing records cannot see.
        EXPECT_EQ(results_json_text(read), results_json_text(record));
    }
}

// The file leaves out the settings as given but -j; the facts the system did not tell stay
// out as well.
TEST(ResultsFile, WhatTheFileDoesNotHoldReadsBackAsTheDefaults) {
    // Removes or alters what the file cannot carry, then compares with what the reader is expected
    // to fill in.
    run_record record = full_record(false);
    record.given.comment = "typed \x01 comment";
    record.machine.host.clear();
    record.machine.facts.distribution.clear();
    record.machine.facts.has_load_averages = false;
    // The numbers are cleared along with the flag because the reader leaves them at zero when the
    // key is absent; the old values would make the comparison of the whole machine fail.
    record.machine.facts.load_averages[0] = 0.0;
    record.machine.facts.load_averages[2] = 0.0;

    // A file from before the architecture was recorded: those programs ran on x86-64 only.
    record.machine.architecture.clear();

    const run_record read = read_back(record);
    // The comment as typed is not in the file, so the reader fills it from the settings used,
    // which do hold one.
    EXPECT_EQ(read.given.comment, record.used.comment);
    // Set after the record was written, so that the file lacks the key while the expected machine
    // holds the value the reader supplies.
    record.machine.architecture = "x86-64";
    EXPECT_EQ(read.machine, record.machine);
}

// Every warning has its kind in the file. A file written before kinds were recorded (3.0.0)
// gives each warning the kind its words name; a kind a later version adds reads as "other".
TEST(ResultsFile, WarningKindsAreReadFromTheFileAndFromTheWordsOfOlderFiles) {
    run_record record = full_record(false);
    // The words are what older files are recognized by. The figures are consistent: a chain going
    // from 20.5 to 24.0 ms runs at 20.5 / 24.0 = 0.85 of the speed, hence -15 %, and 0.01 s is
    // shorter than 20 steps of 1 ms, or 20 ms.
    const std::vector<std::string> texts = {
        "Single core | Optimized: other programs held the processor for 38 % of this job; its "
        "score is too low by about as much",
        "Multi core | Non optimized: the processor's speed changed by -15 % during the job (a "
        "fixed chain of operations took 20.5 ms of processor time before it and 24.0 ms after "
        "it); its score may be off by as much",
        "the time per kernel (0.01 s) is shorter than 20 steps of the suite's clock (1 ms "
        "each): the kernel runs are timed too coarsely for exact rates",
        "Manual | Non optimized: the rate of kernels 3 and 7 is not finite and positive",
        "a warning of a later version"};
    const std::vector<warning_kind> kinds = {WARNING_CONTENTION, WARNING_SPEED_CHANGE,
                                             WARNING_SHORT_TIME, WARNING_RATE_NOT_FINITE,
                                             WARNING_OTHER};
    // The run and its one repetition hold equal lists, because a single run's file has them once,
    // under "run", and the reader fills both from there. The edits below therefore touch that one
    // place.
    record.warnings = record.repetitions[0].warnings = texts;
    record.warning_kinds = record.repetitions[0].warning_kinds = kinds;
    nlohmann::json document = nlohmann::json::parse(results_json_text(record));
    EXPECT_EQ(
        document["run"]["warning_kinds"],
        nlohmann::json({"contention", "speed change", "short time", "rate not finite", "other"}));

    // The kind as the file says, whatever the text: the text is never matched then.
    record.warning_kinds[0] = record.repetitions[0].warning_kinds[0] = WARNING_SHORT_TIME;
    // Text 0 still speaks of contention, so reading it as "short time" proves that the recorded
    // kind wins over the words.
    document["run"]["warning_kinds"][0] = "short time";
    document["run"]["warning_kinds"][4] = "a kind of a later version";
    std::string error;
    std::optional<run_record> read = parse_results_json(document.dump(), &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->warning_kinds, record.warning_kinds);
    EXPECT_EQ(read->median().warning_kinds, record.warning_kinds);

    // Without the key the kinds come from the words again, so the expected list is the original
    // one: entry 0 is back to contention, and the text that matches nothing gives "other".
    document["run"].erase("warning_kinds");
    read = parse_results_json(document.dump(), &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->warning_kinds, kinds);
    EXPECT_EQ(read->median().warning_kinds, kinds);
}

TEST(ResultsFile, ValuesThatAreNotFiniteReadBackAsNotANumber) {
    run_record record = full_record(false);
    // A reference into the vector; adding a repetition or a job to the record would leave it
    // dangling.
    job_record& job = record.repetitions[0].jobs[0];
    job.block.rates[4] = std::numeric_limits<double>::infinity();
    // The derived values are brought up to date from the inside out, first the block and then the
    // variants, so that infinity reaches the maximum as it would in a real run.
    compute_block_statistics(&job.block);
    derive_variants(&record.repetitions[0]);

    const run_record read = read_back(record);
    const result_block& block = read.repetitions[0].jobs[0].block;
    // Infinity goes out as null and comes back as NaN, so which of the two it was is lost. NaN is
    // not equal even to itself, so the records cannot be compared as a whole here.
    EXPECT_TRUE(std::isnan(block.rates[4]));
    EXPECT_TRUE(std::isnan(block.maximum));
    EXPECT_EQ(block.rates[3], job.block.rates[3]);
    EXPECT_EQ(block.minimum, job.block.minimum);
}

TEST(ResultsFile, AFileThatNamesWhatThisProgramDoesNotKnowIsBadInput) {
    const std::string text = results_json_text(full_record(true));
    // Each case changes one spot of a valid text and gives the full message, with the path of the
    // key. The search strings depend on the layout of the file, including the space after a colon.
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"\"mode\": \"Full\"", "\"mode\": \"Turbo\"",
         "key \"run.mode\" is not a known name: \"Turbo\""},
        {"\"median_repetition\": 1", "\"median_repetition\": 4",
         "key \"run.median_repetition\" names no repetition of the file"},
        {"\"0123456789abcdef\"", "\"0123456789abcdeg\"",
         "key \"run.verification.fingerprints.optimized[31]\" is not 16 hex digits"},
        {"\"load_averages\": [", "\"load_averages\": [1,",
         "key \"machine.load_averages\" does not hold 3 numbers"},
        {"\"profile_feedback\": true", "\"profile_feedback\": \"yes\"",
         "key \"program.profile_feedback\" is not true or false"},
    };
    for (const auto& c : cases) {
        std::string changed = text;
        const std::size_t at = changed.find(c.from);
        // Stops the test if the text no longer contains the string; replace() would throw on npos,
        // and a case that changed nothing would prove nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        // Only the first match is replaced, so a search string has to meet the intended key first.
        changed.replace(at, std::strlen(c.from), c.to);
        std::string error;
        EXPECT_FALSE(parse_results_json(changed, &error).has_value()) << c.to;
        EXPECT_EQ(error, c.error);
    }
}

// A reader of this program's files (the fleet report) goes by program.name before anything
// else in the document; --compare reads any file that holds the keys it needs.
TEST(ResultsFile, AReaderOfThisProgramsFilesGoesByTheProgramsNameFirst) {
    // ordered_json keeps the keys in the order of the file, so the documents dumped below differ
    // from a written one just in the edit made.
    const auto written = nlohmann::ordered_json::parse(results_json_text(full_record(false)));
    ASSERT_EQ(written["program"]["name"], "morvanic-benchmark");
    const results_reading fleet{.this_program_only = true};
    const char* const refused = "not a results file of morvanic-benchmark";
    const struct {
        // Each document is made by a lambda called on the spot, which edits its own copy; the
        // written one stays intact for the cases after it and for the last check.
        const char* what;
        nlohmann::ordered_json document;
        std::string whole_reading_error; // empty: --compare's reading takes it
    } cases[] = {
        {"another name",
         [&] {
             auto d = written;
             d["program"]["name"] = "other-tool";
             return d;
         }(),
         ""},
        {"no name",
         [&] {
             auto d = written;
             d["program"].erase("name");
             return d;
         }(),
         ""},
        {"a name that is no text",
         [&] {
             auto d = written;
             d["program"]["name"] = 1;
             return d;
         }(),
         ""},
        {"no program",
         [&] {
             auto d = written;
             d.erase("program");
             return d;
         }(),
         "missing key \"program\""},
        {"another schema and name",
         [&] {
             // Wrong in two ways, to show the order of the checks: the fleet reading refuses it
             // for the name, the reading of any file for the schema version.
             auto d = written;
             d["schema_version"] = 2;
             d["program"]["name"] = "other-tool";
             return d;
         }(),
         "schema version 2, but this program reads version 1"},
        {"a list", nlohmann::ordered_json::array({1, 2}), "missing key \"schema_version\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Whatever is wrong with the name or the shape, the fleet reading gives one and the same
        // message, even where the other reading would report a missing key.
        EXPECT_FALSE(parse_results_file(c.document.dump(), fleet, &error).has_value());
        EXPECT_EQ(error, refused);
        // Cleared because the next reading may succeed, and then the message is expected to be
        // empty; the one from the refusal above must not linger.
        error.clear();
        const bool read = parse_results_file(c.document.dump(), {}, &error).has_value();
        EXPECT_EQ(read, c.whole_reading_error.empty());
        EXPECT_EQ(error, c.whole_reading_error);
    }
    std::string error;
    // The unchanged document passes the fleet reading, so the refusals above are due to the edits.
    EXPECT_TRUE(parse_results_file(written.dump(), fleet, &error).has_value()) << error;
}

// The fleet report reads a file as its median repetition: the repetitions in full and the
// fingerprints are not read, so they cannot refuse it; the count of repetitions is the file's.
TEST(ResultsFile, AFileReadAsItsMedianRepetitionKeepsTheRunsRepetitionCount) {
    const run_record record = full_record(true);
    auto document = nlohmann::ordered_json::parse(results_json_text(record));
    ASSERT_EQ(document["run"]["repetitions"], 3);
    std::string error;
    // Repetition 2 is not the median, so its broken score matters just to a reading of the whole
    // file.
    document["repetitions"][1]["jobs"][0]["score"] = "broken";
    EXPECT_FALSE(parse_results_file(document.dump(), {}, &error).has_value());
    EXPECT_EQ(error, "key \"repetitions[1].jobs[0].score\" is not a number");
    // The broken score is still there, but the error now names the fingerprint: the run is read
    // before the repetitions, and the first problem found is the one reported.
    document["run"]["verification"]["fingerprints"]["optimized"][0] = "not hex";
    EXPECT_FALSE(parse_results_file(document.dump(), {}, &error).has_value());
    EXPECT_EQ(error, "key \"run.verification.fingerprints.optimized[0]\" is not 16 hex digits");

    // The same document, with both faults in it, is accepted once the parts that hold them are not
    // read.
    const std::optional<results_file_content> median =
        parse_results_file(document.dump(), {.median_only = true}, &error);
    ASSERT_TRUE(median.has_value()) << error;
    EXPECT_EQ(median->repetition_count, 3);
    ASSERT_EQ(median->record.repetitions.size(), 1u);
    // The jobs come from the top of the document, where the median repetition's jobs are written,
    // and so equal the median of the original record.
    EXPECT_EQ(median->record.median().jobs, record.median().jobs);
    EXPECT_TRUE(median->record.repeated); // the spread stands for the repetitions
    EXPECT_EQ(median->record.spread, record.spread);

    // The count is run.repetitions as the file says, within its range.
    document["run"]["repetitions"] = 7;
    // 7 is taken although the document lists three repetitions: this reading does not count them,
    // so the two numbers are not compared.
    EXPECT_EQ(parse_results_file(document.dump(), {.median_only = true}, &error)->repetition_count,
              7);
    document["run"].erase("repetitions");
    EXPECT_FALSE(parse_results_file(document.dump(), {.median_only = true}, &error).has_value());
    EXPECT_EQ(error, "missing key \"run.repetitions\"");
}

// A program from before profile feedback wrote neither key, and had none: its files read as
// built without it, so that they are never taken for results of a build with it.
TEST(ResultsFile, AFileFromBeforeProfileFeedbackReadsAsBuiltWithoutIt) {
    nlohmann::json document = nlohmann::json::parse(results_json_text(full_record(false)));
    ASSERT_EQ(document["program"]["profile_feedback"], true);
    document["program"].erase("profile_feedback");
    document["program"].erase("profile_training");

    std::string error;
    // Indented by two spaces here and compact in other tests; the reader does not depend on the
    // layout.
    const std::optional<run_record> read = parse_results_json(document.dump(2), &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_FALSE(read->program.profile_feedback);
    EXPECT_EQ(read->program.profile_training, "");
    // A key next to the erased ones still has its value, so the defaults replace just what is
    // absent.
    EXPECT_EQ(read->program.target_platform, "Linux x86_64");
}

TEST(ResultsFile, WholeNumbersAreReadFromTheLowestToTheHighestOfTheirKey) {
    // Held as long long so that one below and one above the limits of int, such as -2147483649,
    // can be formed without overflow.
    constexpr long long int_min = std::numeric_limits<int>::min();
    constexpr long long int_max = std::numeric_limits<int>::max();
    const struct {
        const char* pointer; // in the document
        const char* key;     // as an error names it
        long long lowest;
        long long highest;
    } ranges[] = {
        {"/run/core_setting", "run.core_setting", 0, MAX_RESULTS_THREAD_COUNT},
        {"/run/thread_count", "run.thread_count", 1, MAX_RESULTS_THREAD_COUNT},
        {"/run/repetitions", "run.repetitions", 1, MAX_RESULTS_REPETITIONS},
        {"/run/median_repetition", "run.median_repetition", 1, MAX_RESULTS_REPETITIONS},
        {"/jobs/0/threads", "jobs[0].threads", 0, MAX_RESULTS_THREAD_COUNT},
        {"/repetitions/2/jobs/1/threads", "repetitions[2].jobs[1].threads", 0,
         MAX_RESULTS_THREAD_COUNT},
        {"/machine/logical_processors", "machine.logical_processors", 0, MAX_RESULTS_THREAD_COUNT},
        {"/run/scheduler/job_id", "run.scheduler.job_id", int_min, int_max},
        {"/run/scheduler/cpus_on_node", "run.scheduler.cpus_on_node", int_min, int_max},
    };
    // A repeated record is needed: a single one has neither a third repetition nor a scheduler for
    // the pointers to lead to.
    const auto text = nlohmann::ordered_json::parse(results_json_text(full_record(true)));
    for (const auto& range : ranges) {
        const nlohmann::ordered_json::json_pointer pointer(range.pointer);
        // Assigning through a pointer to a missing key would create it, and the test would then
        // change a key nobody reads.
        ASSERT_TRUE(text.contains(pointer)) << range.pointer;
        const std::string outside = std::string("key \"") + range.key + "\" is ";
        // Both limits and their neighbours outside. For run.thread_count, whose lowest is 1, that
        // means 0 refused, 1 and the maximum taken, and the maximum plus one refused.
        for (const long long value :
             {range.lowest - 1, range.lowest, range.highest, range.highest + 1}) {
            SCOPED_TRACE(std::string(range.key) + " = " + std::to_string(value));
            // A fresh copy for each value, so that just one key is out of the ordinary at a time.
            auto document = text;
            document[pointer] = value;
            std::string error;
            const bool read = parse_results_json(document.dump(), &error).has_value();
            if (value < range.lowest || value > range.highest) {
                EXPECT_FALSE(read);
                EXPECT_EQ(error, outside + std::to_string(value) + ", outside " +
                                     std::to_string(range.lowest) + " to " +
                                     std::to_string(range.highest));
            } else if (std::string(range.key) == "run.median_repetition" && value > 3) {
                // Within the range, but the file has three repetitions.
                EXPECT_EQ(error, "key \"run.median_repetition\" names no repetition of the file");
            } else {
                // Also reached by run.repetitions at 1 and at its maximum, though the file lists
                // three: the reader holds that key to its range and not to the length of the list.
                EXPECT_TRUE(read) << error;
            }
        }
    }
}

TEST(ResultsFile, WholeNumbersBeyondSixtyFourBitsAreRefusedNotWrapped) {
    // Unsigned in the document: above the highest long long, the bits of 2^64 - 1 are those of
    // -1, which a key that takes negative numbers would accept.
    const struct {
        const char* number;
        long long lowest;
        long long highest;
        // Empty where the number must be refused. 2^63 has the bits of the lowest long long and
        // 4294967295 those of -1 as a 32-bit int, so their ranges are chosen to include the
        // wrapped value: a conversion before the check would accept them.
        std::optional<long long> read;
    } cases[] = {
        {"18446744073709551615", -1, 10, std::nullopt},
        {"18446744073709551615", std::numeric_limits<long long>::min(),
         std::numeric_limits<long long>::max(), std::nullopt},
        {"9223372036854775808", std::numeric_limits<long long>::min(), -1, std::nullopt},
        {"9223372036854775807", 0, std::numeric_limits<long long>::max(),
         std::numeric_limits<long long>::max()},
        {"-9223372036854775808", std::numeric_limits<long long>::min(), 0,
         std::numeric_limits<long long>::min()},
        {"4294967295", -1, std::numeric_limits<int>::max(), std::nullopt},
        {"-1", -1, 10, -1},
        {"7", -1, 10, 7},
    };
    for (const auto& c : cases) {
        // The parser stores a number without a minus sign as unsigned and one with it as signed,
        // so the cases pass through both kinds.
        const auto value = nlohmann::ordered_json::parse(c.number);
        EXPECT_EQ(whole_number_in_range(value, c.lowest, c.highest), c.read)
            << c.number << " in " << c.lowest << " to " << c.highest;
    }

    // Through the reader, in a key that takes any int.
    auto document = nlohmann::ordered_json::parse(results_json_text(full_record(true)));
    // The message has to quote the number as written; going through a signed type on the way would
    // print -1.
    document["run"]["scheduler"]["job_id"] = 18446744073709551615u;
    std::string error;
    EXPECT_FALSE(parse_results_json(document.dump(), &error).has_value());
    EXPECT_EQ(error, "key \"run.scheduler.job_id\" is 18446744073709551615, outside -2147483648 "
                     "to 2147483647");
}

// The fleet report reads a file without its repetitions and fingerprints: the text must still
// be one whole document, and every text is taken or refused in the same words as when it is
// read whole.
TEST(ResultsFile, ValuesLeftOutAreStillCheckedAndRefusedInTheParsersWords) {
    // Each entry is a path of keys from the top of the document, so the second one leaves out a
    // key two levels down and keeps what surrounds it.
    const std::vector<std::vector<std::string>> left_out = {
        {"repetitions"}, {"run", "verification", "fingerprints"}};
    const std::string good = R"({"run": {"verification": {"verdict": "passed",
        "fingerprints": {"optimized": ["0a", "\u00e9\ud83d\ude00"]}}, "x": [1, -0.5e-3]},
        "repetitions": [{"a": [true, false, null, "é😀"]}, {"b": {}}], "kept": [[], {}, 10]})";
    // Returns the text unchanged if the string is not found, after reporting it. ASSERT_NE cannot
    // be used here, because it returns without a value and the lambda returns a string.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Most edits lie inside the left-out parts, where skipping could miss an error; a few are in
    // kept parts or around the document. Which texts are valid is not stated: the parser reading
    // the whole text decides, as with 1e400, too large for a double, against 1e-400, which just
    // becomes zero.
    const std::string texts[] = {
        good,
        replaced("[true, false, null", "[true, false, null,]"),
        replaced("[true, false, null", "[tru, false, null"),
        replaced("[true, false, null", "[true false, null"),
        replaced("\"0a\"", "\"0a\x01\""),
        replaced("\"0a\"", "\"0a\\x\""),
        replaced("\"0a\"", "\"\\ud83d\""),
        replaced("\"0a\"", "\"\\ude00\""),
        replaced("\"0a\"", "\"\\u12G4\""),
        replaced("\"0a\"", "\"\xC0\xAF\""),         // an overlong form
        replaced("\"0a\"", "\"\xED\xA0\x80\""),     // a surrogate in UTF-8
        replaced("\"0a\"", "\"\xF4\x90\x80\x80\""), // beyond U+10FFFF
        replaced("\"0a\"", "\"\xE2\x82\""),         // cut short
        replaced("-0.5e-3", "1e400"),
        replaced("[1, -0.5e-3]", "[1, 01]"),
        replaced("[1, -0.5e-3]", "[1, 1.]"),
        replaced("[1, -0.5e-3]", "[1, -]"),
        replaced("[1, -0.5e-3]", "[1, 1e5, 1E+2, -0, 1e-400]"),
        replaced("{\"b\": {}}", "{\"b\": 1e999}"),
        replaced("{\"b\": {}}", "{\"b\": " + std::string(400, '9') + "}"),
        replaced("{\"b\": {}}", std::string(70, '[') + std::string(70, ']')),
        replaced("{\"b\": {}}", std::string(60, '[') + std::string(60, ']')),
        replaced("\"repetitions\"", "\"repetition\\u0073\""), // the same key, escaped: kept
        good + " x",
        good + " \n",
        "\xEF\xBB\xBF" + good, // a byte order mark
        "",
        "  ",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        nlohmann::ordered_json whole;
        nlohmann::ordered_json without;
        std::string whole_problem;
        std::string without_problem;
        // The reading of the whole text sets the standard: the second one must agree on the
        // outcome and on the message, word for word.
        const bool whole_read = parse_whole_json_document(text, &whole, &whole_problem);
        const bool read = parse_whole_json_document(text, &without, &without_problem, left_out);
        EXPECT_EQ(read, whole_read);
        EXPECT_EQ(without_problem, whole_problem);
        if (read && whole_read) {
            whole.erase("repetitions");
            // Looked up before use, because operator[] on a document that can be changed would add
            // the missing key and spoil the comparison.
            if (whole.contains("run") && whole["run"].contains("verification")) {
                whole["run"]["verification"].erase("fingerprints");
            }
            // Taking the parts out after a whole reading must give the same document as never
            // storing them.
            EXPECT_EQ(without, whole);
        }
    }
    // The document without them.
    nlohmann::ordered_json document;
    std::string problem;
    ASSERT_TRUE(parse_whole_json_document(good, &document, &problem, left_out));
    EXPECT_FALSE(document.contains("repetitions"));
    // Only the last key of the path goes; the object that held the fingerprints stays, with its
    // verdict.
    EXPECT_EQ(document["run"]["verification"], nlohmann::ordered_json({{"verdict", "passed"}}));
    // Empty lists and objects in the kept part remain as they are and are not mistaken for
    // something left out.
    EXPECT_EQ(document["kept"].dump(), "[[],{},10]");
}
