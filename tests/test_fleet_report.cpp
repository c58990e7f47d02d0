// The fleet report: the page and its text twin byte for byte from hand-made results files,
// validation at the --fail-below boundary, the switch to distributions, unusable input, the
// command's exit statuses and its options.

#include "app/fleet_report_command.h"
#include "app/options.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_reading.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_verdicts.h"
#include "report/markup_text.h"
#include "report/results_file.h"
#include "report_snapshots.h"
#include "scratch_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace report_test;

namespace {

// Stands for a score that is missing. NaN compares false with every number, so a plain "ratio
// below the limit" test would let such a machine through; the case "no value fails" pins that a
// missing score has to be caught on its own.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const std::filesystem::path fleet_data = std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR);

// The hand-made fleet: alpha (a drift warning), n2 (three repetitions, no rate for kernel 14),
// n3 (marks in its processor name, just below 0.9 of the baseline) and a slow machine whose
// host name is all markup and whose warnings hold control characters.
std::vector<fleet_entry> hand_made_fleet() {
    // The entries come back in the order of the name list, not ranked, so a test that expects
    // worst first is testing summarize_fleet. A file that cannot be read is reported with EXPECT
    // and left out of the vector, because the fatal ASSERT macros work only in functions that
    // return void.
    std::vector<fleet_entry> entries;
    for (const char* name : {"alpha.json", "node-2.json", "node-3.json", "slow.json"}) {
        std::string reason;
        auto entry = read_fleet_entry((fleet_data / "fleet" / name).string(), &reason);
        EXPECT_TRUE(entry) << name << ": " << reason;
        if (entry) {
            entry->file_name = std::string("fleet/") + name; // the same bytes on every checkout
            entries.push_back(*entry);
        }
    }
    return entries;
}

// A failed read is recorded as a test failure and an empty entry is returned, so the optional is
// not dereferenced while empty. The file name is set to a relative one as in hand_made_fleet,
// since the real path changes with the checkout and the page is compared byte for byte.
fleet_entry hand_made_baseline() {
    std::string reason;
    auto entry =
        read_fleet_entry((fleet_data / "fleet-baseline" / "reference.json").string(), &reason);
    EXPECT_TRUE(entry) << reason;
    fleet_entry baseline = entry.value_or(fleet_entry{});
    baseline.file_name = "fleet-baseline/reference.json";
    return baseline;
}

// Builds an entry without a results file. The one job gives kernel k + 1 the rate optimized * (k +
// 1), so a score of 200 gives 200, 400, 600 and so on. The first kernel's rate is therefore
// exactly the optimized score, which the outlier test relies on. Every kernel gets a rate, and the
// settings keep their defaults, so two such machines differ in their name and numbers alone.
fleet_entry machine(const std::string& label, double overall, double optimized) {
    fleet_entry entry;
    entry.label = label;
    entry.file_name = label + ".json";
    entry.overall.value = overall;
    entry.optimized.value = optimized;
    fleet_job job;
    job.type = "Single core";
    job.build_variant = "Optimized";
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        job.rates[k] = optimized * (k + 1);
    }
    entry.jobs.push_back(job);
    return entry;
}

// Leaves report_name unset: FleetCommand::draw fills it in, and a test that calls
// draw_fleet_report directly has to set it itself. The remaining fields keep their defaults until
// a test changes them.
fleet_request request_for(std::vector<std::string> inputs, std::string baseline_file = "") {
    fleet_request request;
    request.inputs = std::move(inputs);
    request.baseline_file = std::move(baseline_file);
    return request;
}

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa". The two patterns searched for here cannot overlap themselves, so their
// counts are plain numbers of elements. An empty part would match at every position and give the
// text's length plus one.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

// Grouped by processor model, the default: n3, the only one of its model, has itself as its
// reference, too small to judge.
TEST(FleetReport, PageAndTextMatchTheExpectedFiles) {
    const std::vector<fleet_entry> entries = hand_made_fleet();
    const fleet_entry baseline = hand_made_baseline();
    fleet_settings settings;
    settings.fail_below = 0.9;
    settings.baseline = &baseline;
    // Set by hand because this test builds the summary directly from entries; no command runs here
    // that could count the files it left out.
    settings.unusable_files = 1;
    const fleet_summary summary = summarize_fleet(entries, settings);
    EXPECT_EQ(fleet_html_page(summary), read_expected("fleet.html"));
    EXPECT_EQ(fleet_text_table(summary), read_expected("fleet.txt"));
}

TEST(FleetReport, TheHandMadeFleetIsOrderedJudgedAndSpread) {
    const std::vector<fleet_entry> entries = hand_made_fleet();
    const fleet_entry baseline = hand_made_baseline();
    fleet_settings settings;
    settings.fail_below = 0.9;
    settings.baseline = &baseline;
    settings.grouping = fleet_grouping::none; // one reference, the baseline, for all four
    const fleet_summary summary = summarize_fleet(entries, settings);

    std::vector<std::string> order;
    // The standings hold pointers to entries, and the settings hold a pointer to the baseline, so
    // both locals above have to stay alive as long as the summary is read.
    for (const machine_standing& standing : summary.machines) {
        order.push_back(standing.entry->label);
        EXPECT_EQ(standing.outlier, standing.entry->label == "gamma<&>\"'")
            << standing.entry->label;
    }
    // Worst first: the failing machines, lowest first, then the rest from the lowest.
    EXPECT_EQ(order, (std::vector<std::string>{"gamma<&>\"'", "n3", "n2", "alpha"}));
    // Reference and median are kept apart even when a baseline is given. The choice matters for
    // n3: against the baseline it has 98 / 110 = 0.891, under the limit of 0.9, but against the
    // median it would have 98 / 99 = 0.99.
    EXPECT_DOUBLE_EQ(summary.reference_overall, 110.0);
    EXPECT_DOUBLE_EQ(summary.median_overall, 99.0); // (100 + 98) / 2
    EXPECT_DOUBLE_EQ(summary.machines[1].overall_ratio, 98.0 / 110.0);
    // n3 ran the x86-64-v4 instance where the baseline ran x86-64-v3: not ranked at 0.891 but
    // failed as not comparable; the slow machine is below.
    const machine_verdict& n3 = verdict_of(summary, summary.machines[1]);
    EXPECT_EQ(n3.verdict, verdict_kind::not_comparable);
    ASSERT_FALSE(n3.reasons.empty());
    EXPECT_EQ(n3.reasons[0], "instruction set x86-64-v4 where the baseline ran x86-64-v3");
    EXPECT_EQ(verdict_of(summary, summary.machines[0]).verdict, verdict_kind::below);
    // Counts machines that fail for whatever reason, not just those with the verdict "below": here
    // it is the slow machine and n3, which fails as not comparable.
    EXPECT_EQ(machines_below(summary).size(), 2u);
    // Warnings by the kinds the files record, whatever their words.
    EXPECT_EQ(warning_kinds(*summary.machines[3].entry), "speed change");
    // A kind that occurs more than once is listed once with its count, and a kind that occurs once
    // has no count.
    EXPECT_EQ(warning_kinds(*summary.machines[0].entry), "short time, speed change x2");

    // Position 2 in the ranking is n2, the machine with three repetitions. A range exists only
    // where a file records several repetitions, so the single run checked at the end of this group
    // must have none.
    const fleet_entry& repeated = *summary.machines[2].entry;
    EXPECT_TRUE(repeated.overall.has_range);
    EXPECT_DOUBLE_EQ(repeated.overall.minimum, 97.5);
    EXPECT_DOUBLE_EQ(repeated.optimized.maximum, 301.0);
    EXPECT_EQ(repeated.repetitions, 3);
    EXPECT_FALSE(summary.machines[0].entry->overall.has_range);

    EXPECT_EQ(summary.kernel_job_type, "Single core");
    EXPECT_EQ(summary.kernel_job_variant, "Optimized");
    // The index counts from 0, so 13 is kernel 14. A missing rate lowers the count instead of
    // entering the statistics as a zero, which would pull the quartiles down.
    EXPECT_EQ(summary.kernels[13].count, 3u); // n2 has no rate for kernel 14
    EXPECT_EQ(summary.kernels[0].count, 4u);
    ASSERT_EQ(summary.kernels[0].outliers.size(), 1u);
    EXPECT_EQ(summary.kernels[0].outliers[0].first->label, "gamma<&>\"'");
    // The whisker must not end inside the box. That can happen in a small group once an outlier is
    // set aside: for rates of 40, 98, 100 and 110, an interpolated lower quartile is 83.5, while
    // the lowest rate left without the 40 is 98.
    EXPECT_LE(summary.kernels[0].lower_whisker, summary.kernels[0].lower_quartile);
}

TEST(FleetReport, AnOutlierLiesBeyondThreeRobustDeviationsOfTheMedian) {
    // Median 100 and median absolute deviation 10: the band reaches 3 × 1.4826 × 10 = 44.478
    // to either side. No deviation at all (identical machines) makes nothing an outlier.
    const struct {
        // Each row is a value, the median absolute deviation and the expected answer, with the
        // median fixed at 100. The pairs 144.47 / 144.49 and 55.53 / 55.51 enclose the two edges
        // of the band. In the last row the band has no width, so a comparison that counted the
        // edge itself as outside would flag a machine that sits on the median.
        double value;
        double deviation;
        bool outlier;
    } cases[] = {
        {144.47, 10.0, false}, {144.49, 10.0, true}, {55.53, 10.0, false},
        {55.51, 10.0, true},   {100.0, 10.0, false}, {100.0, 0.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_outlier(c.value, 100.0, c.deviation), c.outlier)
            << c.value << " with deviation " << c.deviation;
    }

    // The same rule over a fleet, for its scores and for every kernel's rates.
    const struct {
        const char* name;
        std::vector<double> scores;
        std::vector<double> outliers;
    } fleets[] = {
        // Median 100; deviations 9, 4, 2, 0, 0, 2, 8.85, whose median is 2: the band is
        // 8.8956, so 108.85 stays inside and 91 lies outside.
        {"the band's edges", {91.0, 96.0, 98.0, 100.0, 100.0, 102.0, 108.85}, {91.0}},
        {"identical machines", {100.0, 100.0, 100.0, 100.0, 100.0}, {}},
    };
    for (const auto& fleet : fleets) {
        SCOPED_TRACE(fleet.name);
        // The score is passed as both the overall and the optimized result, so one list of numbers
        // drives the machine scores and, through the first kernel's rate, the kernel statistics.
        std::vector<fleet_entry> entries;
        for (double score : fleet.scores) {
            entries.push_back(
                machine(std::string("m").append(std::to_string(entries.size())), score, score));
        }
        const fleet_summary summary = summarize_fleet(entries, fleet_settings{});
        EXPECT_DOUBLE_EQ(summary.median_overall, 100.0);
        // The numbers are handed through without arithmetic that could round them, so they can be
        // compared exactly. No fleet in the table expects more than one outlier, so the ranking
        // order of the standings does not affect the comparison.
        std::vector<double> outliers;
        for (const machine_standing& standing : summary.machines) {
            if (standing.outlier) {
                outliers.push_back(standing.entry->overall.value);
            }
        }
        EXPECT_EQ(outliers, fleet.outliers);
        // Kernel 1's rates are the scores themselves.
        std::vector<double> kernel_outliers;
        for (const auto& [entry, rate] : summary.kernels[0].outliers) {
            kernel_outliers.push_back(rate);
        }
        EXPECT_EQ(kernel_outliers, fleet.outliers);
    }
}

TEST(FleetReport, ValidationFailsBelowTheRatioAndWithoutAValue) {
    struct validation_case {
        const char* name;
        double overall;
        double optimized;
        double fail_below;
        // Chooses which of the two scores is divided by the reference. The last two rows set them
        // against each other: 10 / 100 is far too low but 190 / 200 = 0.95 passes, and 100 / 100
        // is fine but 179 / 200 = 0.895 fails.
        fleet_measure measure;
        bool below;
    };
    // Reference: a baseline with overall result 100 and optimized score 200.
    const validation_case cases[] = {
        {"exactly at the ratio passes", 90.0, 200.0, 0.9, fleet_measure::overall, false},
        {"just below the ratio fails", 89.99, 200.0, 0.9, fleet_measure::overall, true},
        {"equal to the reference at 1.0", 100.0, 200.0, 1.0, fleet_measure::overall, false},
        {"above the reference", 250.0, 200.0, 1.0, fleet_measure::overall, false},
        {"no value fails", NaN, 200.0, 0.5, fleet_measure::overall, true},
        {"zero fails", 0.0, 200.0, 0.5, fleet_measure::overall, true},
        {"without --fail-below nothing fails", 1.0, 1.0, 0.0, fleet_measure::overall, false},
        {"optimized: a slow overall result does not count", 10.0, 190.0, 0.9,
         fleet_measure::optimized, false},
        {"optimized: below on the optimized score", 100.0, 179.0, 0.9, fleet_measure::optimized,
         true},
    };
    const fleet_entry baseline = machine("baseline", 100.0, 200.0);
    for (const validation_case& c : cases) {
        SCOPED_TRACE(c.name);
        // One machine is enough to be judged here because the baseline supplies the reference; by
        // its own median a lone machine would be compared with itself. The boundary row works
        // because 90.0 / 100.0 rounds to the same double as the literal 0.9, so the ratio is equal
        // to the limit and not below it.
        const std::vector<fleet_entry> entries = {machine("node", c.overall, c.optimized)};
        fleet_settings settings;
        settings.fail_below = c.fail_below;
        settings.measure = c.measure;
        settings.baseline = &baseline;
        EXPECT_EQ(summarize_fleet(entries, settings).machines[0].below, c.below);
    }
}

TEST(FleetReport, WithoutABaselineTheFleetMedianIsTheReference) {
    // The optimized scores are all 1.0, so measured by them every ratio would be 1 and no machine
    // would fail. That "d" fails, at 70 / 88 = 0.795, also shows that the overall result is the
    // measure used by default.
    const std::vector<fleet_entry> entries = {machine("a", 100.0, 1.0), machine("b", 96.0, 1.0),
                                              machine("c", 80.0, 1.0), machine("d", 70.0, 1.0)};
    fleet_settings settings;
    settings.fail_below = 0.9; // median (96 + 80) / 2 = 88: 80 passes at 0.909, 70 fails
    const fleet_summary summary = summarize_fleet(entries, settings);
    EXPECT_DOUBLE_EQ(summary.reference_overall, 88.0);
    ASSERT_EQ(machines_below(summary).size(), 1u);
    EXPECT_EQ(machines_below(summary)[0]->entry->label, "d");
}

TEST(FleetReport, KernelChartTurnsIntoDistributionsAboveTwentyMachines) {
    // 20 and 21 are the two sides of the switch; 1 and 200 are far from it. The expectation below
    // follows MOST_MACHINES_DRAWN_ONE_BY_ONE, so if that constant changes, the test can still pass
    // while the new edge goes untested. Change these counts along with it.
    for (std::size_t count : {1u, 20u, 21u, 200u}) {
        SCOPED_TRACE(count);
        std::vector<fleet_entry> entries;
        for (std::size_t i = 0; i < count; ++i) {
            entries.push_back(
                machine(std::string("m").append(std::to_string(i)), 100.0 + i, 200.0 + i));
        }
        const fleet_summary summary = summarize_fleet(entries, fleet_settings{});
        const bool distributions = count > MOST_MACHINES_DRAWN_ONE_BY_ONE;
        EXPECT_EQ(summary.distribution_view, distributions);
        const std::string page = fleet_html_page(summary);
        // A box per kernel, or a line per machine.
        EXPECT_EQ(occurrences(page, "class=\"box\""), distributions ? KERNEL_COUNT : 0u);
        EXPECT_EQ(occurrences(page, "<polyline"), distributions ? 0u : count);
    }
}

TEST(MarkupText, EveryTextIsSafeInMarkupAndOnATerminal) {
    struct text_case {
        std::string text;
        std::string markup;
        std::string visible;
    };
    const text_case cases[] = {
        {"a<b> & \"c\" 'd'", "a&lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;", "a<b> & \"c\" 'd'"},
        {"red\x1b[31m\n\x7f", "red\\u001b[31m\\u000a\\u007f", "red\\u001b[31m\\u000a\\u007f"},
        {"\xC2\x9B"
         "2J",
         "\\u009b2J", "\\u009b2J"}, // a C1 control sequence introducer
        {"\xC3\xB6\xE6\x97\xA5", "\xC3\xB6\xE6\x97\xA5", "\xC3\xB6\xE6\x97\xA5"},
        {"bad\xC3(\xFF", "bad\\xc3(\\xff", "bad\\xc3(\\xff"},
        {"\xED\xA0\x80|\xEF\xBF\xBF", "\\xed\\xa0\\x80|\xEF\xBF\xBD",
         "\\xed\\xa0\\x80|\xEF\xBF\xBD"}, // a surrogate, a noncharacter
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(markup_text(c.text), c.markup);
        EXPECT_EQ(shown_text(c.text), c.visible);
    }
}

class FleetInput : public scratch_directory {
  protected:
    // Returns the full path, so a call can stand directly as an argument of the reader. The stream
    // is a temporary that is destroyed at the end of its statement, so the file is flushed and
    // closed before the path is handed out. Binary mode keeps the bytes as given, which the NUL
    // offset case depends on.
    std::string write(const std::string& name, const std::string& contents) {
        std::ofstream(directory / name, std::ios::binary) << contents;
        return path_of(name);
    }
    // The hand-made alpha.json with one text replaced.
    std::string edited_alpha(const std::string& from, const std::string& to) {
        // Replaces the first occurrence only, so the text to look for must be long enough to hit
        // the intended place. If it is not found, the test is marked as failed and the unedited
        // text is returned, which avoids a replace at an invalid position.
        std::string text = read_file(fleet_data / "fleet" / "alpha.json", true);
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
};

TEST_F(FleetInput, EachUnusableFileGivesItsReason) {
    // Replacing a brace with itself yields the file unchanged. The unedited text is needed for the
    // NUL case, where the expected offset is its length because the NUL byte is the first byte
    // after it.
    const std::string alpha = edited_alpha("{", "{");
    struct unusable_case {
        const char* name;
        std::string contents;
        std::string reason;
    };
    // Most rows change one thing in a good file, so the reason can come from that change alone.
    // The large file is one byte over the limit and holds just spaces, which are no JSON document
    // either, so its expected reason also fixes that the size is judged before the content. The
    // limit appears as a number in that text and has to be updated with RESULTS_FILE_SIZE_LIMIT.
    const unusable_case cases[] = {
        {"not-json.json", "{ no", "not a JSON document"},
        {"list.json", "[1, 2]", "not a results file of morvanic-benchmark"},
        {"other.json", edited_alpha("\"morvanic-benchmark\"", "\"other-tool\""),
         "not a results file of morvanic-benchmark"},
        {"schema.json", edited_alpha("\"schema_version\": 1", "\"schema_version\": 2"),
         "schema version 2, but this program reads version 1"},
        {"failed.json", edited_alpha("\"verdict\": \"passed\"", "\"verdict\": \"failed\""),
         "its verification did not pass (verdict \"failed\")"},
        // A cross-check that never ran proves no more than one that failed.
        {"not-run.json", edited_alpha("\"verdict\": \"passed\"", "\"verdict\": \"not run\""),
         "its verification did not pass (verdict \"not run\")"},
        {"no-score.json", edited_alpha("\"overall_result\"", "\"overall\""),
         "missing key \"overall_result\""},
        {"text-score.json",
         edited_alpha("\"optimized_score\": 310.0", "\"optimized_score\": \"x\""),
         "key \"optimized_score\" is not a number"},
        {"short.json", edited_alpha("\"kernel\": 24,", "\"kernel\": 24, \"x\": [") + "]",
         "not a JSON document"},
        {"large.json", std::string(RESULTS_FILE_SIZE_LIMIT + 1, ' '), "larger than 16777216 bytes"},
        {"nul-byte.json", alpha + std::string(1, '\0') + "x",
         "a NUL byte at offset " + std::to_string(alpha.size())},
    };
    for (const unusable_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a reason left from the previous file cannot satisfy the
        // comparison.
        std::string reason;
        EXPECT_FALSE(read_fleet_entry(write(c.name, c.contents), &reason));
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    EXPECT_FALSE(read_fleet_entry(path_of("missing.json"), &reason));
    // The expected text is taken from strerror because the wording of system errors differs
    // between platforms.
    EXPECT_EQ(reason, std::strerror(ENOENT));
    EXPECT_FALSE(read_fleet_entry(directory.string(), &reason));
    EXPECT_EQ(reason, std::strerror(EISDIR));
#ifndef _WIN32
    // Opening a named pipe for reading normally blocks until some process opens it for writing.
    // Nothing does so here, so a reader that simply opened the path would hang the test run
    // instead of failing it.
    ASSERT_EQ(mkfifo(path_of("pipe.json").c_str(), 0600), 0);
    EXPECT_FALSE(read_fleet_entry(path_of("pipe.json"), &reason)); // and does not wait
    EXPECT_EQ(reason, "not a regular file (a named pipe)");
#endif
}

// How the kernels were compiled moves every score: a machine whose compiler or either
// instance's flags differ from the rest of its group is not comparable, and says which.
TEST_F(FleetInput, ACompilerOrKernelFlagsOfTheirOwnSetAMachineApart) {
    // Spliced into all three files after the version key, so that they agree on the build before
    // the third is changed. With two machines sharing a build, it is clear which one is apart.
    const std::string build = "\"compiler\": \"GCC 12.2.0\", \"kernel_flags\": "
                              "{\"non_optimized\": \"-O0\", \"optimized\": \"-O3\"}, ";
    const struct {
        std::string changed;
        std::string by;
        std::string reason;
    } cases[] = {
        {"\"GCC 12.2.0\"", "\"Clang 16.0.6\"",
         "compiler Clang 16.0.6 where the others used GCC 12.2.0"},
        {"\"optimized\": \"-O3\"", "\"optimized\": \"-O2\"",
         "optimized flags -O2 where the others used -O3"},
        {"\"non_optimized\": \"-O0\"", "\"non_optimized\": \"-O1\"",
         "non-optimized flags -O1 where the others used -O0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<fleet_entry> entries;
        for (const char* host : {"a", "b", "c"}) {
            std::string text =
                edited_alpha("\"version\": \"3.0.0\",", "\"version\": \"3.0.0\", " + build);
            // 15 is the length of the text "host": "alpha" with its quotes, and must change with
            // it. The new host gives each file its own label and identity; with the same host, the
            // three files would count as runs of one machine. If the text were missing, find would
            // return npos and replace would throw.
            text.replace(text.find("\"host\": \"alpha\""), 15,
                         std::string("\"host\": \"") + host + "\"");
            if (std::string(host) == "c") {
                // The opening quote is part of the search text, so looking for "optimized" cannot
                // hit the end of "non_optimized".
                text.replace(text.find(c.changed), c.changed.size(), c.by);
            }
            std::string reason;
            std::optional<fleet_entry> entry =
                read_fleet_entry(write(std::string(host) + ".json", text), &reason);
            ASSERT_TRUE(entry) << reason;
            entries.push_back(std::move(*entry));
        }
        fleet_settings settings;
        // All three machines carry the same scores, so their ratios are 1 and none can fall below
        // 0.5. Whatever sets "c" apart must come from its build.
        settings.fail_below = 0.5;
        const fleet_summary summary = summarize_fleet(entries, settings);
        for (const machine_verdict& machine : summary.verdicts.machines) {
            SCOPED_TRACE(machine.label);
            if (machine.label == "c") {
                EXPECT_EQ(machine.verdict, verdict_kind::not_comparable);
                ASSERT_FALSE(machine.reasons.empty());
                EXPECT_EQ(machine.reasons[0], c.reason); // the difference, then its warnings
            } else {
                EXPECT_EQ(machine.verdict, verdict_kind::pass);
            }
        }
    }
}

TEST_F(FleetInput, LabelsComeFromTheLabelThenTheNodeThenTheHostThenTheFileName) {
    std::string reason;
    // This file still has the host alpha, so getting rack-7 shows that the label takes precedence
    // and not merely that it is read. The later steps drop one source at a time, down to the file
    // name.
    const auto labelled = read_fleet_entry(
        write("labelled.json",
              edited_alpha("\"comment\": \"\"", "\"comment\": \"\", \"label\": \"rack-7\"")),
        &reason);
    ASSERT_TRUE(labelled) << reason;
    EXPECT_EQ(labelled->label, "rack-7");
    const auto node = read_fleet_entry((fleet_data / "fleet" / "node-2.json").string(), &reason);
    ASSERT_TRUE(node) << reason;
    EXPECT_EQ(node->label, "n2"); // its host is login1
    const auto host = read_fleet_entry((fleet_data / "fleet" / "alpha.json").string(), &reason);
    ASSERT_TRUE(host) << reason;
    EXPECT_EQ(host->label, "alpha");
    const auto file = read_fleet_entry(
        write("bare.json", edited_alpha("\"host\": \"alpha\"", "\"h\": 1")), &reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->label, "bare.json");
}

class FleetCommand : public FleetInput {
  protected:
    struct outcome {
        int status;
        std::string out;
        std::string err;
    };
    // The request is taken by value, so setting the report name here does not alter the caller's
    // copy and a test can change one field and draw again. Reports land in the scratch directory
    // under the name that report_written looks for; both streams are read back after the command
    // has returned.
    outcome draw(fleet_request request) {
        request.report_name = path_of("fleet");
        scratch_file out;
        scratch_file err;
        const int status = draw_fleet_report(request, out.get(), err.get());
        return {status, out.contents(), err.contents()};
    }
    bool report_written() const {
        return std::filesystem::exists(directory / "fleet.html") &&
               std::filesystem::exists(directory / "fleet.txt");
    }
};

TEST_F(FleetCommand, UnusableFilesAreNamedAndTheRestIsReported) {
    const std::string input = (directory / "in").string();
    std::filesystem::create_directory(input);
    // Copies the four results files into the new directory, which then also receives a broken file
    // and one without the .json ending. The two files left out are therefore broken.json and the
    // missing path. The error output is compared as a whole, so a warning about notes.txt would
    // break the test.
    std::filesystem::copy(fleet_data / "fleet", input);
    std::ofstream(directory / "in" / "broken.json") << "{";
    std::ofstream(directory / "in" / "notes.txt") << "not a results file, not read";

    const outcome result = draw(request_for({input, path_of("missing.json")}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "morvanic-benchmark: warning: left out \"" +
                              (std::filesystem::path(input) / "broken.json").string() +
                              "\": not a JSON document\n"
                              "morvanic-benchmark: warning: left out \"" +
                              path_of("missing.json") + "\": " + std::strerror(ENOENT) + "\n");
    ASSERT_TRUE(report_written());
    EXPECT_EQ(result.out, read_file(directory / "fleet.txt", false));
    EXPECT_NE(result.out.find("4 machines, 2 results files left out"), std::string::npos);
    // The closing tag at the end shows that the page was written completely, not just begun.
    EXPECT_NE(read_file(directory / "fleet.html", true).find("</html>\n"), std::string::npos);
}

TEST_F(FleetCommand, NoUsableFileOrABadBaselineIsStatusTwoAndWritesNothing) {
    const std::string empty = (directory / "empty").string();
    std::filesystem::create_directory(empty);
    const std::string good = (fleet_data / "fleet" / "alpha.json").string();

    outcome result = draw(request_for({empty, write("bad.json", "[]")}));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\"" + empty + "\": a directory without *.json files\n"),
              std::string::npos);
    EXPECT_NE(result.err.find("morvanic-benchmark: no usable results file to report\n"),
              std::string::npos);

    // Uses the bad.json that the previous call wrote while its arguments were built, so the two
    // steps cannot be swapped. The results file itself is good here, which leaves the baseline as
    // the sole cause of status 2.
    result = draw(request_for({good}, path_of("bad.json")));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "morvanic-benchmark: cannot use baseline \"" + path_of("bad.json") +
                              "\": not a results file of morvanic-benchmark\n");
    EXPECT_FALSE(report_written());
}

TEST_F(FleetCommand, AMachineBelowTheRatioIsNamedAndGivesStatusOne) {
    fleet_request request = request_for({(fleet_data / "fleet").string()});
    request.baseline_file = (fleet_data / "fleet-baseline" / "reference.json").string();
    request.fail_below = 0.9;
    request.group_by = "none";
    const outcome failing = draw(request);
    // Status 1 means that the report was made but a machine fails, while status 2 means that there
    // was nothing to report or the request could not be used. Both failing machines enter the
    // count of 2, but n3 is named in a warning with its difference and not with a ratio.
    EXPECT_EQ(failing.status, 1);
    EXPECT_TRUE(report_written()); // the report shows why
    EXPECT_NE(failing.err.find("2 of 4 machines fail: their overall result is below 0.9 x"),
              std::string::npos);
    EXPECT_NE(failing.err.find("morvanic-benchmark: fails: gamma"), std::string::npos);
    EXPECT_NE(failing.err.find("slow.json\" ratio 0.37\n"), std::string::npos);
    EXPECT_NE(failing.err.find("morvanic-benchmark: warning: not comparable: n3 \""),
              std::string::npos);
    EXPECT_NE(failing.err.find("node-3.json\" not-comparable: instruction set x86-64-v4 where "
                               "the baseline ran x86-64-v3\n"),
              std::string::npos);
    EXPECT_EQ(failing.err.find("fails: alpha"), std::string::npos);

    // Grouped by processor model, n3 (a model of its own) is its own reference.
    request.group_by = "model";
    request.fail_below = 0.3; // the slow machine is at 0.37
    // Passes for two reasons at once: 0.37 is above 0.3, and n3 no longer fails because in a group
    // of its own it is too small to judge.
    EXPECT_EQ(draw(request).status, 0);
    request.fail_below = 0.4;
    request.fail_on_optimized = true; // its optimized score: 120.25 / 320 = 0.376
    const outcome optimized = draw(request);
    // The slow machine's overall ratio of 0.37 is below 0.4 as well, so the status alone would not
    // show which score was used. The wording checked next does.
    EXPECT_EQ(optimized.status, 1);
    EXPECT_NE(optimized.err.find("their optimized score is below 0.4 x"), std::string::npos);
}

// Files the real program wrote (tests/data/fleet-real/make-files.sh): short Full runs of a
// pretend Slurm fleet with 2 threads, one with 1 thread, one at the baseline instruction set,
// one of the Workstation plan, one under real contention, and an earlier run of n1. They were
// made on a busy shared machine, so every run warns of contention and the comparable scores
// spread widely (0.51 to 2.10 of their median); the contended n7 is the lowest.
TEST_F(FleetCommand, RealRunsLandInTheirVerdicts) {
    const std::filesystem::path real = fleet_data / "fleet-real";
    fleet_request request = request_for({real.string()});
    request.fail_below = 0.6;
    // The earlier run is read twice: as one of the files in the directory, where the newer run of
    // n1 supersedes it, and as the previous result that n1 is compared with. Naming a previous
    // result is also what gives n2 and n3, which have none, the verdict "no-previous".
    request.previous_inputs = {(real / "n1-earlier.json").string()};
    request.verdict_file = path_of("verdicts.json");
    const outcome result = draw(request);
    EXPECT_EQ(result.status, 1) << result.err;

    const nlohmann::json document =
        nlohmann::json::parse(read_file(directory / "verdicts.json", true));
    // Keyed by bare file name, so the table below depends neither on the order of the machines in
    // the document nor on where the test data lies.
    std::map<std::string, nlohmann::json> by_file;
    for (const nlohmann::json& machine : document["machines"]) {
        by_file[std::filesystem::path(machine["file"].get<std::string>()).filename().string()] =
            machine;
    }
    const struct {
        const char* file;
        const char* verdict;
        bool fails;
        const char* first_reason; // "": none, or one that does not matter here
    } expected[] = {
        {"n1.json", "pass", false, ""},
        {"n1-earlier.json", "superseded", false, "superseded by "},
        {"n2.json", "no-previous", false, "no earlier result of this machine"},
        {"n3.json", "no-previous", false, "no earlier result of this machine"},
        {"n4-one-thread.json", "not-comparable", true, "1 thread where the others ran 2"},
        {"n5-baseline-isa.json", "not-comparable", true,
         "instruction set x86-64 where the others ran x86-64-v4"},
        {"n6-workstation.json", "not-comparable", true,
         "Workstation plan where the others ran Full"},
        {"n7-contended.json", "below", true, "ratio "},
    };
    // Checked before the lookups because operator[] on a map adds an empty entry for an unknown
    // name, which would change the size.
    ASSERT_EQ(by_file.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        const nlohmann::json& machine = by_file[e.file];
        EXPECT_EQ(machine["verdict"], e.verdict);
        EXPECT_EQ(machine["fails"], e.fails);
        const std::vector<std::string> reasons = machine["reasons"];
        if (*e.first_reason != '\0') {
            ASSERT_FALSE(reasons.empty());
            // rfind with position 0 can match only at the start of the text, so this tests for a
            // prefix. The ratio of n7 is thus left open and not pinned to a number.
            EXPECT_EQ(reasons[0].rfind(e.first_reason, 0), 0u) << reasons[0];
        }
    }
    // n1 against its own earlier run; the contended run's warnings by their recorded kind.
    EXPECT_EQ(by_file["n1.json"]["previous"]["file"], (real / "n1-earlier.json").string());
    EXPECT_TRUE(by_file["n1.json"]["previous"]["ratio"].is_number());
    // Short runs of the Full plan (-t 0.01 --mode full) have scores.
    EXPECT_GT(by_file["n1.json"]["score"].get<double>(), 0.0);
    const std::vector<std::string> contended = by_file["n7-contended.json"]["reasons"];
    // Warnings follow the other reasons, so they are looked for in the last one. The loop above
    // has already stopped the test if n7 had no reasons, so back() has an element to return.
    EXPECT_NE(contended.back().find("contention x4"), std::string::npos) << contended.back();
    EXPECT_EQ(by_file["n7-contended.json"]["group"],
              by_file["n1.json"]["group"]); // one processor model
    // The differences are named on standard error too, and the table shows the marks.
    EXPECT_NE(result.err.find("warning: not comparable: n4 \""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("warning: superseded \""), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("not comparable"), std::string::npos);
}

TEST_F(FleetCommand, AReportThatCannotBeWrittenIsStatusOne) {
    fleet_request request = request_for({(fleet_data / "fleet").string()});
    // Calls the command directly, because draw would replace this report name with one that can be
    // written.
    request.report_name = path_of("no-such-directory/fleet");
    scratch_file out;
    scratch_file err;
    EXPECT_EQ(draw_fleet_report(request, out.get(), err.get()), 1);
    EXPECT_NE(err.contents().find("cannot write report"), std::string::npos);

    // A verdict file where no file can be written is found before any file is read, and a
    // verdict file that is one of the reports is refused.
    request.report_name = path_of("fleet");
    request.verdict_file = path_of("no-such-directory/verdicts.json");
    scratch_file err2;
    EXPECT_EQ(draw_fleet_report(request, out.get(), err2.get()), 1);
    EXPECT_NE(err2.contents().find("verdicts.json"), std::string::npos);
    // The verdict file would overwrite the text report. This is a request that cannot be used,
    // hence status 2, whereas a path that cannot be written gives status 1. Every call has its own
    // error file, so a message from an earlier call cannot satisfy a later check.
    request.verdict_file = path_of("fleet.txt");
    scratch_file err3;
    EXPECT_EQ(draw_fleet_report(request, out.get(), err3.get()), 2);
    EXPECT_NE(err3.contents().find("are the same file"), std::string::npos);
    // Holds for all three calls: the first was pointed at another directory, and the other two
    // must stop before a page is written.
    EXPECT_FALSE(std::filesystem::exists(path_of("fleet.html")));
}

TEST(FleetOptions, ReportTakesFilesUpToTheNextOptionAndChecksItsValues) {
    struct option_case {
        std::vector<const char*> arguments;
        parse_action action;
        const char* error; // the start of the error line, for bad input
    };
    const option_case cases[] = {
        {{"--report"}, parse_action::bad_input, "option --report needs results files"},
        {{"--report", "-o", "r"}, parse_action::bad_input, "option --report needs results files"},
        {{"--report", "d", "--fail-below", "0"},
         parse_action::bad_input,
         "option --fail-below needs a ratio above 0"},
        {{"--report", "d", "--fail-below", "0.9x"},
         parse_action::bad_input,
         "option --fail-below needs a ratio above 0"},
        {{"--report", "d", "--fail-below", "-1"},
         parse_action::bad_input,
         "option --fail-below needs a ratio above 0"},
        {{"--report", "d", "--fail-on", "speed"},
         parse_action::bad_input,
         "option --fail-on needs overall or optimized"},
        {{"--fail-below", "0.9"}, parse_action::bad_input, "options --baseline, --fail-below"},
        {{"--baseline", "b.json", "-t", "1"}, parse_action::bad_input, "options --baseline"},
        {{"--report", "d", "--fail-below", "1e-1"}, parse_action::fleet_report, ""},
        {{"--report", "d", "--group-by", "cpu"},
         parse_action::bad_input,
         "option --group-by needs model, partition or none"},
        {{"--report", "d", "--previous"},
         parse_action::bad_input,
         "option --previous needs results files"},
        {{"--report", "d", "--previous", "-o", "r"},
         parse_action::bad_input,
         "option --previous needs results files"},
        {{"--report", "d", "--fail-below-previous", "0"},
         parse_action::bad_input,
         "option --fail-below-previous needs a ratio above 0"},
        {{"--report", "d", "--verdict", "out/"},
         parse_action::bad_input,
         "option --verdict needs a file name"},
        {{"--verdict", "v.json"}, parse_action::bad_input, "options --baseline, --fail-below"},
        {{"--previous", "old", "-t", "1"}, parse_action::bad_input, "options --baseline"},
    };
    for (const option_case& c : cases) {
        // The program name comes first because a parser of command lines expects it at position 0.
        // The vector has no null pointer at its end, unlike the argv that main receives, so the
        // parser has to go by the count.
        std::vector<const char*> argv = {"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(outcome.action, c.action);
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    }

    // The option -o occurs twice with different values, and the second must win. It also ends the
    // list of files after --report, just as --group-by ends the list after --previous.
    const char* argv[] = {"morvanic-benchmark",
                          "-o",
                          "old",
                          "--report",
                          "a.json",
                          "dir",
                          "-o",
                          "fleet",
                          "--baseline",
                          "base.json",
                          "--fail-on",
                          "optimized",
                          "--fail-below",
                          "0.95",
                          "--previous",
                          "old",
                          "older.json",
                          "--group-by",
                          "partition",
                          "--fail-below-previous",
                          "0.9",
                          "--verdict",
                          "v.json"};
    // 23 is the number of elements in argv and must be changed with the list, as must the indexes
    // used below.
    const parse_outcome outcome = parse_options(23, argv);
    ASSERT_EQ(outcome.action, parse_action::fleet_report);
    // Comparing vectors of const char* compares the pointers, not the characters. The parser
    // therefore has to hand back the very pointers it was given, and argv must outlive the
    // outcome.
    EXPECT_EQ(outcome.report_inputs, (std::vector<const char*>{argv[4], argv[5]}));
    EXPECT_STREQ(outcome.params.report_name, "fleet");
    EXPECT_TRUE(outcome.report_name_given);
    EXPECT_STREQ(outcome.fleet_baseline, "base.json");
    EXPECT_TRUE(outcome.fail_on_optimized);
    EXPECT_DOUBLE_EQ(outcome.fail_below, 0.95);
    EXPECT_EQ(outcome.previous_inputs, (std::vector<const char*>{argv[15], argv[16]}));
    EXPECT_STREQ(outcome.group_by, "partition");
    EXPECT_DOUBLE_EQ(outcome.fail_below_previous, 0.9);
    EXPECT_STREQ(outcome.verdict_file, "v.json");
}

// Machines that name themselves alike (two inventory hosts on "vm") stay two machines when
// labelled; a node's labelled file and its older unlabelled one are one machine.
TEST(FleetIdentity, TheLabelNamesTheMachineBeforeTheNodeAndTheHost) {
    // Sets just the three names that decide the identity, in their order of precedence: label,
    // node, host. Whatever else a results file holds stays at its default.
    const auto entry = [](const char* label, const char* node, const char* host) {
        fleet_entry made;
        made.given_label = label;
        made.node = node;
        made.host = host;
        return machine_identity(made);
    };
    EXPECT_NE(entry("host-a", "", "vm"), entry("host-b", "", "vm"));
    EXPECT_EQ(entry("n2", "n2", "vm"), entry("", "n2", "vm"));
    EXPECT_NE(entry("", "n2", "vm"), entry("", "n3", "vm"));
    EXPECT_EQ(entry("", "", "vm"), entry("", "", "vm"));
    // With no name at all the identity is empty. Unlike the label, which falls back to the file
    // name, it does not make a name out of the file.
    EXPECT_EQ(entry("", "", ""), "");
}
