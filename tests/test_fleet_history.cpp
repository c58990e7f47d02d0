// Each machine against its own history: months of earlier results in --previous, the usual
// score (the median of the newest comparable ones), --fail-below-history and its verdicts, the
// trend, and what the verdict file and the text table say of them; with real results files
// whose start times are planted a month apart.

#include "app/fleet_report_command.h"
#include "app/options.h"
#include "fleet/fleet_history.h"
#include "fleet/fleet_metrics.h"
#include "fleet/fleet_statistics.h"
#include "report_snapshots.h"
#include "scratch_file.h"
#include "tests/fleet_nodes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace report_test;

namespace {

const std::filesystem::path fleet_data = std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR);

using fleet_nodes::node;

// The 17th of the month, months before December 2026.
std::string month_before(int months) {
    const int index = 2026 * 12 + 11 - months;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-17T10:00:00Z", index / 12, index % 12 + 1);
    return text;
}

// The score of a machine that loses 3 % a month, months before December (100 a year ago).
double declining(int months) {
    return 100.0 * std::pow(0.97, 12 - months);
}

const machine_verdict& verdict_of_node(const fleet_summary& summary, const std::string& name) {
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        if (verdict.label == name && verdict.verdict != verdict_kind::superseded) {
            return verdict;
        }
    }
    ADD_FAILURE() << "no verdict for " << name;
    static const machine_verdict none;
    return none;
}

} // namespace

TEST(FleetHistory, ADeclineOfThreePerCentAMonthIsCaughtByHistoryNotByThePreviousResult) {
    // decline: 3 % lower each month for a year; steady: the same within 1 %; young: two
    // earlier months; mixed: a year, of which the newest three ran with 1 thread.
    std::vector<fleet_entry> entries = {
        node("decline", declining(0), month_before(0)), node("steady", 100.0, month_before(0)),
        node("young", 80.0, month_before(0)), node("mixed", 70.0, month_before(0))};
    std::vector<fleet_entry> previous;
    for (int back = 12; back >= 1; --back) {
        previous.push_back(node("decline", declining(back), month_before(back)));
        previous.push_back(node("steady", back % 2 == 0 ? 101.0 : 99.0, month_before(back)));
        previous.push_back(node("mixed", 100.0, month_before(back)));
        if (back <= 3) {
            previous.back().settings.thread_count = 1; // another -j: never in a ratio
            previous.back().overall.value = 70.0;
        }
        if (back <= 2) {
            previous.push_back(node("young", 100.0, month_before(back)));
        }
    }
    // A file of the decline node that is newer than its current one is no earlier result.
    previous.push_back(node("decline", 1.0, "2026-12-18T10:00:00Z"));

    const struct {
        double fail_below_previous;
        double fail_below_history;
        std::map<std::string, verdict_kind> verdicts;
        bool failed;
    } cases[] = {
        // Each month is 0.97 of the one before: the check against the previous one passes.
        {0.9,
         0.0,
         {{"decline", verdict_kind::pass},
          {"steady", verdict_kind::pass},
          {"young", verdict_kind::below_previous},
          {"mixed", verdict_kind::not_comparable}},
         true},
        // Against its usual score (the median of 12 months) it is at 0.82.
        {0.0,
         0.9,
         {{"decline", verdict_kind::below_history},
          {"steady", verdict_kind::pass},
          {"young", verdict_kind::short_history},
          {"mixed", verdict_kind::below_history}},
         true},
        {0.0,
         0.8,
         {{"decline", verdict_kind::pass},
          {"steady", verdict_kind::pass},
          {"young", verdict_kind::short_history},
          {"mixed", verdict_kind::below_history}},
         true},
        {0.0,
         0.6,
         {{"decline", verdict_kind::pass},
          {"steady", verdict_kind::pass},
          {"young", verdict_kind::short_history},
          {"mixed", verdict_kind::pass}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail_below_history);
        fleet_settings settings;
        settings.grouping = fleet_grouping::none;
        settings.previous_given = true;
        settings.fail_below_previous = c.fail_below_previous;
        settings.fail_below_history = c.fail_below_history;
        const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
        for (const auto& [name, verdict] : c.verdicts) {
            EXPECT_EQ(verdict_name(verdict_of_node(summary, name).verdict), verdict_name(verdict))
                << name;
        }
        EXPECT_EQ(summary.verdicts.failed, c.failed);
    }

    fleet_settings settings;
    settings.grouping = fleet_grouping::none;
    settings.previous_given = true;
    settings.fail_below_history = 0.9;
    const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);

    // The decline: twelve earlier results, oldest first; the newest 12 make its usual score,
    // the median of months 6 and 7 before.
    const machine_verdict& decline = verdict_of_node(summary, "decline");
    ASSERT_TRUE(decline.history);
    const machine_history& history = *decline.history;
    ASSERT_EQ(history.points.size(), 12u);
    EXPECT_EQ(history.points.front().entry->start_time, month_before(12));
    EXPECT_EQ(history.points.back().entry->start_time, month_before(1));
    EXPECT_EQ(decline.previous->entry, history.points.back().entry);
    EXPECT_EQ(history.usual_count, 12u);
    EXPECT_DOUBLE_EQ(history.usual, (declining(6) + declining(7)) / 2.0);
    EXPECT_DOUBLE_EQ(history.usual_ratio, declining(0) / history.usual);
    EXPECT_NEAR(history.change, std::pow(0.97, 12) - 1.0, 1e-12);
    EXPECT_NEAR(history.months, 12.0, 0.02); // a year of 365 days against 365.2425
    EXPECT_NEAR(history.change_per_month, -0.03, 0.0002);
    EXPECT_EQ(decline.reasons.back(),
              "69.4 is 0.82 of its usual 84.6 (median of 12 earlier results, 2025-12-17 to "
              "2026-11-17), below 0.9");
    EXPECT_EQ(trend_in_words(history), "-31 % over 12 months (-3.0 % a month)");
    EXPECT_TRUE(decline.fails);
    // For Prometheus: its ratio to its usual score and its change per month.
    const std::string metrics = fleet_metrics_text(summary);
    EXPECT_NE(metrics.find("morvanic_benchmark_fleet_usual_ratio{machine=\"decline\","
                           "score=\"overall_result\"} 0.820"),
              std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("morvanic_benchmark_fleet_change_per_month_ratio{machine=\"decline\","
                           "score=\"overall_result\"} -0.030"),
              std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("morvanic_benchmark_fleet_machines{verdict=\"below-history\"} 2"),
              std::string::npos);

    // Young: two earlier results are too few for a usual score; it passes unjudged by it.
    const machine_verdict& young = verdict_of_node(summary, "young");
    EXPECT_FALSE(young.fails);
    EXPECT_EQ(young.reasons.back(),
              "short history: 2 comparable earlier results, 3 needed for its usual score");
    EXPECT_EQ(trend_in_words(*young.history), "-20 % over 2 months (-11 % a month)");

    // Mixed: the three runs with 1 thread are shown as such and never used; its usual score is
    // the median of the nine comparable ones before them, and its trend starts with the oldest.
    const machine_verdict& mixed = verdict_of_node(summary, "mixed");
    ASSERT_TRUE(mixed.history);
    EXPECT_EQ(mixed.history->points.size(), 12u);
    int not_comparable = 0;
    for (const history_point& point : mixed.history->points) {
        not_comparable += point.comparable ? 0 : 1;
        EXPECT_EQ(point.comparable, point.entry->settings.thread_count == 2);
    }
    EXPECT_EQ(not_comparable, 3);
    EXPECT_EQ(mixed.history->usual_count, 9u);
    EXPECT_DOUBLE_EQ(mixed.history->usual, 100.0);
    EXPECT_EQ(mixed.history->usual_newest->start_time, month_before(4));
    EXPECT_EQ(mixed.history->trend_from->start_time, month_before(12));
    // Its newest earlier result ran differently: named against the earlier result; the two
    // before it are named as left out of its history.
    std::size_t left_out = 0;
    for (const std::string& reason : mixed.reasons) {
        left_out += reason.find("left out of its history") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(left_out, 2u);
}

TEST(FleetHistory, OnlyEarlierResultsOfTheSameMachineCountAndTheNewestTwelveMakeTheUsual) {
    // Twenty months of one machine, alternating between 50 and 150 for the oldest eight and
    // 100 for the newest twelve: only those twelve make its usual score.
    const fleet_entry today = node("n1", 90.0, month_before(0));
    std::vector<fleet_entry> earlier;
    for (int back = 20; back >= 1; --back) {
        earlier.push_back(
            node("n1", back > 12 ? (back % 2 == 0 ? 50.0 : 150.0) : 100.0, month_before(back)));
        earlier.push_back(node("n2", 10.0, month_before(back))); // another machine
    }
    earlier.push_back(today); // its own file, given again among the earlier ones
    std::vector<const fleet_entry*> pointers;
    for (const fleet_entry& entry : earlier) {
        pointers.push_back(&entry);
    }
    const history_index index(pointers);
    const machine_history history = history_of(today, 90.0, index, fleet_measure::overall);
    EXPECT_EQ(history.points.size(), 20u);
    EXPECT_EQ(history.usual_count, 12u);
    EXPECT_DOUBLE_EQ(history.usual, 100.0);
    EXPECT_DOUBLE_EQ(history.usual_ratio, 0.9);
    EXPECT_EQ(history.usual_oldest->start_time, month_before(12));
    EXPECT_EQ(history.trend_from->start_time, month_before(20));
    EXPECT_EQ(usual_in_words(90.0, history),
              "90.0 is 0.90 of its usual 100.0 (median of 12 earlier results, 2025-12-17 to "
              "2026-11-17)");
    // Just below the threshold, the ratio gets the decimals that show it is below.
    machine_history just_below = history;
    just_below.usual_ratio = 0.89984;
    EXPECT_EQ(usual_in_words(90.0, just_below, 0.9).rfind("90.0 is 0.8998 of its usual 100.0", 0),
              0u);
    EXPECT_EQ(usual_in_words(90.0, just_below).rfind("90.0 is 0.90 of", 0), 0u);
    // A machine without a name has no history.
    fleet_entry unnamed = today;
    unnamed.label = unnamed.node = "";
    EXPECT_TRUE(history_of(unnamed, 90.0, index, fleet_measure::overall).points.empty());
}

TEST(FleetHistory, TheOptionNeedsARatioAndEarlierResults) {
    const struct {
        std::vector<const char*> arguments;
        parse_action action;
        const char* message;
    } cases[] = {
        {{"--report", "d", "--previous", "m1", "--previous", "m2", "m3", "--fail-below-history",
          "0.9"},
         parse_action::fleet_report,
         ""},
        {{"--report", "d", "--fail-below-history", "0.9"}, parse_action::bad_input, "--previous"},
        {{"--report", "d", "--previous", "m1", "--fail-below-history", "0"},
         parse_action::bad_input,
         "option --fail-below-history needs a ratio above 0, such as 0.9, not \"0\""},
        {{"--report", "d", "--previous", "m1", "--fail-below-history", "x"},
         parse_action::bad_input,
         "option --fail-below-history needs a ratio above 0"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(outcome.action, c.action);
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        if (c.action == parse_action::fleet_report) {
            EXPECT_EQ(outcome.previous_inputs.size(), 3u);
            EXPECT_DOUBLE_EQ(outcome.fail_below_history, 0.9);
        }
    }
}

namespace {

// Real results files of the program (tests/data/fleet-real) with the node, start time and
// scores planted: a folder per month, as the monthly check keeps them.
class FleetHistoryFiles : public scratch_directory {
  protected:
    void plant(const std::string& folder, const char* source, const std::string& node,
               const std::string& start, double factor, int threads = 0) {
        std::ifstream in(fleet_data / "fleet-real" / source, std::ios::binary);
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(in);
        document["run"]["start_time"] = start;
        document["run"]["scheduler"]["node_name"] = node;
        document["machine"]["host"] = node;
        for (const char* key : {"overall_result", "optimized_score"}) {
            document[key] = document[key].get<double>() * factor;
        }
        for (auto& job : document["jobs"]) {
            job["score"] = job["score"].get<double>() * factor;
        }
        if (threads > 0) {
            document["run"]["thread_count"] = threads;
        }
        std::filesystem::create_directories(directory / folder);
        std::ofstream(directory / folder / (node + ".json"), std::ios::binary) << document.dump(2);
    }
};

} // namespace

TEST_F(FleetHistoryFiles, TheMonthlyCheckDrainsTheDecliningNodeAndWritesItsHistory) {
    // n1 declines 3 % a month over six monthly folders, n2 and n3 stay, n3 is new this month.
    std::vector<std::string> months;
    for (int back = 6; back >= 1; --back) {
        const std::string folder = "month-" + std::to_string(back);
        plant(folder, "n2.json", "n1", month_before(back), std::pow(0.97, 6 - back));
        plant(folder, "n2.json", "n2", month_before(back), 1.0);
        months.push_back(path_of(folder));
    }
    plant("now", "n2.json", "n1", month_before(0), std::pow(0.97, 6));
    plant("now", "n2.json", "n2", month_before(0), 1.0);
    plant("now", "n2.json", "n3", month_before(0), 1.0);

    fleet_request request;
    request.inputs = {path_of("now")};
    request.report_name = path_of("fleet");
    request.group_by = "none";
    request.previous_inputs = months;
    request.verdict_file = path_of("verdicts.json");
    const auto draw = [&]() {
        scratch_file out;
        scratch_file err;
        const int status = draw_fleet_report(request, out.get(), err.get());
        return std::tuple{status, out.contents(), err.contents()};
    };

    request.fail_below_previous = 0.9;
    {
        const auto [status, out, err] = draw();
        EXPECT_EQ(status, 0) << err;
    }
    request.fail_below_previous = 0.0;
    request.fail_below_history = 0.9;
    const auto [status, out, err] = draw();
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("1 of 3 machines fail: their overall result is below 0.9 x their usual "
                       "score"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("fails: n1 \"" +
                       (std::filesystem::path(path_of("now")) / "n1.json").string() +
                       "\" below-history: "),
              std::string::npos)
        << err;

    const nlohmann::json document =
        nlohmann::json::parse(read_file(directory / "verdicts.json", true));
    EXPECT_EQ(document["settings"]["fail_below_history"], 0.9);
    EXPECT_EQ(document["counts"]["below-history"], 1);
    std::map<std::string, nlohmann::json> by_label;
    for (const nlohmann::json& machine : document["machines"]) {
        by_label[machine["label"]] = machine;
    }
    const nlohmann::json& n1 = by_label["n1"];
    EXPECT_EQ(n1["verdict"], "below-history");
    EXPECT_TRUE(n1["fails"]);
    ASSERT_EQ(n1["history"].size(), 6u);
    EXPECT_EQ(n1["history"][0]["start_time"], month_before(6));
    EXPECT_EQ(n1["history"][0]["comparable"], true);
    EXPECT_EQ(n1["usual"]["results"], 6);
    EXPECT_NEAR(n1["usual"]["ratio"].get<double>(),
                std::pow(0.97, 6) / ((std::pow(0.97, 2) + std::pow(0.97, 3)) / 2.0), 1e-9);
    EXPECT_EQ(n1["trend"]["text"], "-17 % over 6 months (-3.0 % a month)");
    EXPECT_EQ(n1["previous"]["file"], n1["history"][5]["file"]);
    EXPECT_EQ(by_label["n2"]["verdict"], "pass");
    EXPECT_EQ(by_label["n2"]["trend"]["change"], 0.0);
    EXPECT_EQ(by_label["n3"]["verdict"], "no-previous");
    EXPECT_EQ(by_label["n3"]["history"], nlohmann::json::array());
    EXPECT_EQ(by_label["n3"]["trend"], nullptr);

    // The text table: its usual ratio, its trend and the mark.
    EXPECT_NE(out.find("-17 % over 6 months (-3.0 % a month)"), std::string::npos) << out;
    EXPECT_NE(out.find("below history"), std::string::npos) << out;
}

TEST_F(FleetHistoryFiles, EarlierResultsWithOtherSettingsAreShownButNeverInTheUsual) {
    // Four months of n1: the two oldest ran with 1 thread at half the score.
    std::vector<std::string> months;
    for (int back = 4; back >= 1; --back) {
        const std::string folder = "month-" + std::to_string(back);
        plant(folder, "n2.json", "n1", month_before(back), back > 2 ? 0.5 : 1.0, back > 2 ? 1 : 0);
        months.push_back(path_of(folder));
    }
    plant("now", "n2.json", "n1", month_before(0), 0.8);
    fleet_request request;
    request.inputs = {path_of("now")};
    request.report_name = path_of("fleet");
    request.previous_inputs = months;
    request.fail_below_history = 0.9;
    request.verdict_file = path_of("verdicts.json");
    scratch_file out;
    scratch_file err;
    EXPECT_EQ(draw_fleet_report(request, out.get(), err.get()), 0) << err.contents();
    const nlohmann::json document =
        nlohmann::json::parse(read_file(directory / "verdicts.json", true));
    const nlohmann::json& n1 = document["machines"][0];
    EXPECT_EQ(n1["verdict"], "short-history");
    EXPECT_FALSE(n1["fails"]);
    ASSERT_EQ(n1["history"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n1["history"][i]["comparable"], i >= 2);
        EXPECT_EQ(n1["history"][i]["not_comparable_because"].empty(), i >= 2);
    }
    EXPECT_EQ(n1["usual"]["short_history"], true);
    EXPECT_EQ(n1["usual"]["results"], 2);
    EXPECT_EQ(n1["usual"]["score"], nullptr);
    // The trend starts with the oldest comparable result, never the runs with 1 thread.
    EXPECT_EQ(n1["trend"]["from"], month_before(2));
    EXPECT_NEAR(n1["trend"]["change"].get<double>(), -0.2, 1e-9);
}
