// The results document of a filed object: numbers that survive the trip through the text,
// values that are not finite, and a comment that is not UTF-8.

#include "benchmark/benchmark_object.h"
#include "benchmark/block_statistics.h"
#include "report/results_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// A Manual plan whose job has filed the given rates; the cross-check passed.
benchmark_ptr filed_manual_object(const double (&rates)[KERNEL_COUNT]) {
    benchmark_ptr object(benchmark_create());
    object->execution_mode = MODE_MANUAL;
    object->core_count = 1;
    object->time_per_kernel = 0.25;
    benchmark_plan_jobs(object.get());
    result_block& block = object->results[VARIANT_NON_OPTIMIZED][JOB_MANUAL];
    std::copy(std::begin(rates), std::end(rates), block.rates);
    compute_block_statistics(&block);
    object->next_job = object->job_count;
    object->verification.verdict = VERIFICATION_PASSED;
    object->verification.fingerprints[VARIANT_OPTIMIZED][2][23] = 0xfedcba9876543210u;
    return object;
}

} // namespace

TEST(ResultsJson, NumbersRoundTripAndValuesThatAreNotFiniteAreNull) {
    double rates[KERNEL_COUNT];
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        rates[k] = 0.1 + 0.2 * (k + 1) / 3.0; // no short decimal form
    }
    rates[4] = std::numeric_limits<double>::infinity();
    benchmark_ptr object = filed_manual_object(rates);
    object->comment = "ok \xff\xfe end"; // not UTF-8

    results_json_run run;
    run.execution_mode = MODE_MANUAL;
    run.time_per_kernel = 0.25;
    const auto document = nlohmann::json::parse(results_json_text(run, {object.get()}));

    const auto& job = document.at("jobs").at(0);
    EXPECT_EQ(job.at("type"), "Manual");
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const auto& rate = job.at("rates").at(k);
        EXPECT_EQ(rate.at("kernel"), k + 1);
        if (k == 4) {
            EXPECT_TRUE(rate.at("mflops").is_null());
        } else {
            EXPECT_EQ(rate.at("mflops").get<double>(), rates[k]) << "kernel " << k + 1;
        }
    }
    // An infinite rate makes the maximum and the average infinite as well.
    EXPECT_TRUE(job.at("statistics").at("maximum").is_null());
    EXPECT_EQ(job.at("statistics").at("minimum").get<double>(), rates[0]);
    EXPECT_EQ(document.at("run").at("comment"), "ok \xef\xbf\xbd\xef\xbf\xbd end");
    // A Manual run has no overall result: the optimized ratio is 0 / 0.
    EXPECT_EQ(document.at("overall_result"), 0.0);
    EXPECT_TRUE(document.at("optimized_ratio").is_null());
    const auto& fingerprints = document.at("run").at("verification").at("fingerprints");
    ASSERT_EQ(fingerprints.at("optimized").size(), 72u);
    EXPECT_EQ(fingerprints.at("optimized").at(71), "fedcba9876543210");
    EXPECT_EQ(fingerprints.at("non_optimized").at(0), "0000000000000000");
    EXPECT_FALSE(document.contains("repetitions"));
    EXPECT_FALSE(document.contains("spread"));
}

TEST(ResultsJson, RepeatedRunsHoldEveryRepetitionAndTheSpreadOfEachScore) {
    double rates[3][KERNEL_COUNT];
    for (int r = 0; r < 3; ++r) {
        std::fill(std::begin(rates[r]), std::end(rates[r]), 10.0 * (r + 1)); // 10, 20, 30
    }
    benchmark_ptr objects[3] = {filed_manual_object(rates[2]), filed_manual_object(rates[0]),
                                filed_manual_object(rates[1])};
    results_json_run run;
    run.execution_mode = MODE_MANUAL;
    run.repeated = true;
    run.median_repetition = 2;
    const auto document = nlohmann::json::parse(
        results_json_text(run, {objects[0].get(), objects[1].get(), objects[2].get()}));

    ASSERT_EQ(document.at("repetitions").size(), 3u);
    EXPECT_EQ(document.at("repetitions").at(1).at("repetition"), 2);
    // Scores are geometric means: exact to rounding.
    EXPECT_NEAR(document.at("repetitions").at(1).at("jobs").at(0).at("score"), 10.0, 1e-9);
    EXPECT_EQ(document.at("run").at("median_repetition"), 3);
    EXPECT_NEAR(document.at("jobs").at(0).at("score"), 20.0, 1e-9);
    const auto& spread = document.at("spread").at("jobs").at(0).at("score");
    EXPECT_NEAR(spread.at("median"), 20.0, 1e-9);
    EXPECT_NEAR(spread.at("min"), 10.0, 1e-9);
    EXPECT_NEAR(spread.at("max"), 30.0, 1e-9);
    EXPECT_NEAR(spread.at("mean"), 20.0, 1e-9);
    EXPECT_NEAR(spread.at("stddev"), 10.0, 1e-9);
    EXPECT_NEAR(spread.at("cv"), 0.5, 1e-9);
}

TEST(ResultsJson, HostAndSchedulerSayWhereTheRunRanAndAreLeftOutWhenUnknown) {
    double rates[KERNEL_COUNT];
    std::fill(std::begin(rates), std::end(rates), 1.0);
    benchmark_ptr object = filed_manual_object(rates);

    results_json_run run;
    run.host = "vm";
    platform::scheduler_facts slurm;
    slurm.job_id = 31;
    slurm.node_name = "n3";
    slurm.task_id = 2;
    slurm.cpus_on_node = 2;
    run.scheduler = slurm;
    auto document = nlohmann::json::parse(results_json_text(run, {object.get()}));
    EXPECT_EQ(document.at("machine").at("host"), "vm");
    EXPECT_EQ(document.at("run").at("scheduler"),
              nlohmann::json::parse(R"({"name": "slurm", "job_id": 31, "node_name": "n3",
                                        "task_id": 2, "cpus_on_node": 2})"));

    document = nlohmann::json::parse(results_json_text(results_json_run{}, {object.get()}));
    EXPECT_FALSE(document.at("machine").contains("host"));
    EXPECT_FALSE(document.at("run").contains("scheduler"));
}
