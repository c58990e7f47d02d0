#pragma once
// Hand-made result snapshots for the report tests, and helpers to read the files the writers
// produce. One table of 24 rates spans every printing precision (values above 100, above
// 10, above 1, and 1 or less, with 100, 10 and 1 themselves on the boundaries); each job's
// block is that table scaled by its own factor, so that every column differs.

#include "benchmark/run_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace report_test {

constexpr double base_rates[KERNEL_COUNT] = {
    812.37, 406.12, 1250.84, 98.76,  55.43,  100.0,  734.91, 512.33, 689.01, 243.72, 301.45, 288.83,
    47.19,  63.52,  9.874,   120.61, 203.37, 398.26, 10.0,   31.08,  1.0,    2.618,  456.78, 0.4371,
};
// Maximum, average, geometric, harmonic and minimum of base_rates, to four decimals.
constexpr double base_statistics[5] = {1250.84, 284.9379, 88.8393, 5.9755, 0.4371};

inline result_block scaled_block(double factor) {
    result_block block{};
    block.valid = 1;
    block.score = base_statistics[2] * factor;
    block.maximum = base_statistics[0] * factor;
    block.average = base_statistics[1] * factor;
    block.geometric = base_statistics[2] * factor;
    block.harmonic = base_statistics[3] * factor;
    block.minimum = base_statistics[4] * factor;
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        block.rates[k] = base_rates[k] * factor;
    }
    return block;
}

struct job_factor {
    int job;
    double factor;
};

// A variant as a snapshot presents it: the given jobs filled, the single-core block copied
// into the quad-core slot when asked (a run on 2 to 4 cores), and every valid block's ratio
// to the single-core score.
template <std::size_t N>
variant_results make_variant(double score, const job_factor (&jobs)[N],
                             bool quad_core_from_single = false) {
    variant_results variant{};
    variant.score = score;
    for (const job_factor& each : jobs) {
        variant.blocks[each.job] = scaled_block(each.factor);
    }
    const result_block& single = variant.blocks[JOB_SINGLE_CORE];
    if (quad_core_from_single) {
        variant.blocks[JOB_QUAD_CORE] = single;
    }
    if (single.valid) {
        for (result_block& block : variant.blocks) {
            if (block.valid) {
                block.ratio = block.score / single.score;
            }
        }
    }
    return variant;
}

inline benchmark_info example_info(const char* cpu_name) {
    return benchmark_info{"GCC 12.2.0 x86_64-linux-gnu", "3.0.0", cpu_name, 8};
}

inline void set_texts(benchmark_results& results, const char* date, const char* comment) {
    std::snprintf(results.date, sizeof results.date, "%s", date);
    std::snprintf(results.comment, sizeof results.comment, "%s", comment);
}

struct report_case {
    const char* name; // also the expected file's name without its extension
    benchmark_info info;
    benchmark_results results;
};

// Full mode with 8 logical processors: Single, Multi and Quad core per variant.
inline report_case full_8_cores() {
    report_case c{"full_8_cores", example_info("Example CPU 8-Core Processor"), {}};
    set_texts(c.results, "14:05 09/03/2025", "Full run on 8 logical processors");
    c.results.core_count = 8;
    const job_factor non_optimized[] = {
        {JOB_SINGLE_CORE, 1.0}, {JOB_MULTI_CORE, 7.6}, {JOB_QUAD_CORE, 3.9}};
    const job_factor optimized[] = {
        {JOB_SINGLE_CORE, 3.2}, {JOB_MULTI_CORE, 23.5}, {JOB_QUAD_CORE, 12.3}};
    c.results.variants[VARIANT_NON_OPTIMIZED] = make_variant(274.9357, non_optimized);
    c.results.variants[VARIANT_OPTIMIZED] = make_variant(865.5911, optimized);
    return c;
}

// Full mode with 3 cores: no quad-core job ran, its slot holds the single-core block.
inline report_case full_3_cores() {
    report_case c{"full_3_cores", example_info("Example CPU 3-Core Processor"), {}};
    set_texts(c.results, "14:05 09/03/2025", "");
    c.results.core_count = 3;
    const job_factor non_optimized[] = {{JOB_SINGLE_CORE, 1.0}, {JOB_MULTI_CORE, 2.8}};
    const job_factor optimized[] = {{JOB_SINGLE_CORE, 3.2}, {JOB_MULTI_CORE, 8.7}};
    c.results.variants[VARIANT_NON_OPTIMIZED] = make_variant(125.2154, non_optimized, true);
    c.results.variants[VARIANT_OPTIMIZED] = make_variant(396.7755, optimized, true);
    return c;
}

// Workstation mode on 8 processors, with markup characters in the CPU name and comment.
inline report_case workstation() {
    report_case c{"workstation", example_info("Example <CPU> & \"Co\" 8-Core"), {}};
    set_texts(c.results, "14:05 09/03/2025", "<script>alert('x & y')</script> \"quoted\"");
    c.results.core_count = 8;
    const job_factor non_optimized[] = {{JOB_SINGLE_CORE, 1.0},
                                        {JOB_MULTI_CORE, 7.6},
                                        {JOB_QUAD_CORE, 3.9},
                                        {JOB_WORKSTATION, 7.8}};
    const job_factor optimized[] = {{JOB_SINGLE_CORE, 3.2},
                                    {JOB_MULTI_CORE, 23.5},
                                    {JOB_QUAD_CORE, 12.3},
                                    {JOB_WORKSTATION, 24.6}};
    c.results.variants[VARIANT_NON_OPTIMIZED] = make_variant(274.9357, non_optimized);
    c.results.variants[VARIANT_OPTIMIZED] = make_variant(865.5911, optimized);
    return c;
}

// Manual mode with 2 threads: one non-optimized Manual block, both variant scores 0.
inline report_case manual() {
    report_case c{"manual", example_info("Example CPU 8-Core Processor"), {}};
    set_texts(c.results, "09:30 10/03/2025", "Manual run, 2 threads");
    c.results.core_count = 2;
    const job_factor manual_job[] = {{JOB_MANUAL, 1.9}};
    c.results.variants[VARIANT_NON_OPTIMIZED] = make_variant(0.0, manual_job);
    return c;
}

// A run record whose one repetition is the snapshot: what the writers make of a record is
// what they printed of a snapshot.
inline run_record record_of_snapshot(const benchmark_info& info, const benchmark_results& results) {
    run_record record;
    record.program.version = info.version;
    record.program.compiler = info.compiler;
    record.machine.cpu = info.cpu_name;
    record.machine.logical_processors = info.core_count;
    record.used.core_count = results.core_count;
    record.used.comment = results.comment;
    repetition_record repetition;
    repetition.date = results.date;
    std::copy(std::begin(results.variants), std::end(results.variants), repetition.variants);
    record.repetitions.push_back(repetition);
    return record;
}

inline run_record record_of(const report_case& c) {
    return record_of_snapshot(c.info, c.results);
}

inline std::string read_file(const std::filesystem::path& path, bool binary) {
    std::ifstream in(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
    EXPECT_TRUE(in.is_open()) << "cannot read " << path.string();
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_expected(const std::string& file_name) {
    return read_file(std::filesystem::path(MORVANIC_TEST_DATA_DIR) / file_name, true);
}

// A fresh, empty directory for one test, removed again afterwards.
class scratch_directory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        directory = std::filesystem::temp_directory_path() /
                    ("morvanic-reports-" + std::to_string(random()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    std::string path_of(const std::string& name) const { return (directory / name).string(); }

    std::filesystem::path directory;
};

} // namespace report_test
