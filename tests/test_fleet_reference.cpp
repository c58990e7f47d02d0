// The reference file: written from a known-good fleet's group medians, read back at a later
// check, each group judged by its own entry; a group too small for a median of its own
// without one; a baseline or entry that judges no group says so.

#include "fleet/fleet_reference.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_verdict_file.h"
#include "fleet/fleet_wording.h"

#include "tests/fleet_nodes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

fleet_entry machine(const std::string& name, double overall, const std::string& processor) {
    fleet_entry entry = fleet_nodes::node(name, overall, "2026-12-17T10:00:00Z", processor);
    entry.file_name = name + ".json";
    return entry;
}

// A file in the temporary directory, removed at the end of the test.
class temporary_file {
  public:
    explicit temporary_file(const std::string& text) {
        std::random_device random;
        path_ = (std::filesystem::temp_directory_path() /
                 ("morvanic-reference-" + std::to_string(random()) + ".json"))
                    .string();
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~temporary_file() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const machine_verdict& verdict_of_machine(const fleet_summary& summary, const std::string& name) {
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        if (verdict.label == name) {
            return verdict;
        }
    }
    ADD_FAILURE() << "no verdict for " << name;
    static const machine_verdict none;
    return none;
}

} // namespace

// The issue's fleets: a group of three where two are slow has a slow median and "passes"; a
// group of one is its own reference. With the reference written from a known-good month,
// both are judged.
TEST(FleetReference, WrittenFromAGoodFleetItJudgesEachGroupByItsEntry) {
    std::vector<fleet_entry> good = {
        machine("a1", 100.0, "Model A"), machine("a2", 102.0, "Model A"),
        machine("a3", 98.0, "Model A"), machine("b1", 200.0, "Model B")};
    for (fleet_entry& entry : good) {
        entry.manual.value = 0.0;
    }
    fleet_settings settings;
    settings.fail_below = 0.8;
    const fleet_summary good_summary = summarize_fleet(good, settings);
    const std::string written = fleet_reference_json(good_summary.verdicts, settings.grouping, 0.8);
    const nlohmann::json document = nlohmann::json::parse(written);
    ASSERT_EQ(document["groups"].size(), 2u);
    EXPECT_EQ(document["groups"][0]["group"], "Model A");
    EXPECT_EQ(document["groups"][0]["overall"], 100.0);
    EXPECT_EQ(document["groups"][0]["tolerance"], 0.2);
    EXPECT_EQ(document["groups"][1]["machines"], 1);
    // A score of 0 (a Manual run's overall result) is no score: written as null, read back.
    EXPECT_TRUE(document["groups"][0]["manual"].is_null());

    const temporary_file file(written);
    std::string reason;
    const std::optional<fleet_reference> reference = read_fleet_reference(file.path(), &reason);
    ASSERT_TRUE(reference) << reason;

    const std::vector<fleet_entry> now = {
        machine("a1", 52.0, "Model A"), machine("a2", 50.0, "Model A"),
        machine("a3", 99.0, "Model A"), machine("b1", 150.0, "Model B"),
        machine("c1", 80.0, "Model C")};
    for (const bool with_reference : {false, true}) {
        SCOPED_TRACE(with_reference);
        fleet_settings check;
        check.fail_below = 0.8;
        check.reference = with_reference ? &*reference : nullptr;
        const fleet_summary summary = summarize_fleet(now, check);
        const auto verdict = [&](const char* name) {
            return std::string(verdict_name(verdict_of_machine(summary, name).verdict));
        };
        // Against its own slow median, a1 and a2 pass; against the entry, they fail.
        EXPECT_EQ(verdict("a1"), with_reference ? "below" : "pass");
        EXPECT_EQ(verdict("a2"), with_reference ? "below" : "pass");
        EXPECT_EQ(verdict("a3"), "pass");
        // b1 alone: too small to judge by itself, below its entry's 200 x 0.8.
        EXPECT_EQ(verdict("b1"), with_reference ? "below" : "too-small");
        // c1 has no entry: too small either way, and does not fail.
        EXPECT_EQ(verdict("c1"), "too-small");
        EXPECT_FALSE(verdict_of_machine(summary, "c1").fails);
        EXPECT_EQ(summary.verdicts.failed, with_reference);
        const std::string table = fleet_text_table(summary);
        if (with_reference) {
            EXPECT_NE(table.find("Groups judged by its entry of the reference file: Model A, "
                                 "Model B; by its own median (no entry): Model C\n"),
                      std::string::npos)
                << table;
            EXPECT_EQ(verdict_of_machine(summary, "b1").reasons.at(0),
                      "ratio 0.75 below 0.8 (1 - the tolerance of its reference entry)");
            const nlohmann::json verdicts = nlohmann::json::parse(fleet_verdict_json(summary, ""));
            EXPECT_EQ(verdicts["machines"][0]["reference"], "reference");
        }
    }
}

// An entry's settings are the reference's: a machine that ran other settings is not
// comparable with it, and the entry's tolerance, not --fail-below, sets its threshold.
TEST(FleetReference, AnEntrysSettingsAndToleranceAreItsOwn) {
    const fleet_entry reference_machine = machine("r", 100.0, "Model A");
    fleet_verdicts made;
    fleet_group group;
    group.plain_name = "Model A";
    group.settings = reference_machine.settings;
    group.median_overall = 100.0;
    group.median_optimized = 300.0;
    group.median_manual = NAN;
    group.comparable = 5;
    made.groups.push_back(group);
    std::string text = fleet_reference_json(made, fleet_grouping::model, 0.5);
    const temporary_file file(text);
    std::string reason;
    const std::optional<fleet_reference> reference = read_fleet_reference(file.path(), &reason);
    ASSERT_TRUE(reference) << reason;
    EXPECT_DOUBLE_EQ(reference->entries.at(0).tolerance, 0.5);

    std::vector<fleet_entry> now = {machine("a1", 60.0, "Model A"), machine("a2", 45.0, "Model A"),
                                    machine("a3", 100.0, "Model A")};
    now[2].settings.time_per_kernel = 0.01;
    fleet_settings check;
    check.fail_below = 0.9; // the entry's 0.5 judges the group
    check.reference = &*reference;
    const fleet_summary summary = summarize_fleet(now, check);
    EXPECT_EQ(verdict_of_machine(summary, "a1").verdict, verdict_kind::pass);
    EXPECT_EQ(verdict_of_machine(summary, "a2").verdict, verdict_kind::below);
    EXPECT_EQ(verdict_of_machine(summary, "a3").verdict, verdict_kind::not_comparable);
}

TEST(FleetReference, AFileThatIsNoReferenceIsRefusedWithItsReason) {
    const std::string entry =
        R"({"group": "Model A", "architecture": "x86-64", "overall": 100, "tolerance": 0.2})";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"{\"morvanic_fleet_reference\": 1, \"group_by\": \"model\", \"groups\": [",
         "not a JSON document"},
        {R"({"morvanic_fleet_reference": 2, "group_by": "model", "groups": []})",
         "not a reference file of this program (\"morvanic_fleet_reference\": 1)"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "rack", "groups": []})",
         "the file: group_by must be model, partition or none"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "model", "groups": [)" + entry + "," +
             entry + "]}",
         "groups[1]: a second entry of group \"Model A\" (x86-64)"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "model", "groups": [{"group": "A",
            "architecture": "x86-64", "overall": 100, "tolerance": 1}]})",
         "groups[0]: tolerance must be a number above 0 and below 1"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "model", "groups": [{"group": "A",
            "architecture": "x86-64", "overall": null, "tolerance": 0.2}]})",
         "groups[0]: has no score"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "model", "groups": [{"group": "A",
            "architecture": "x86-64", "overall": -5, "tolerance": 0.2}]})",
         "groups[0]: overall must be a number above 0 or null"},
        {R"({"morvanic_fleet_reference": 1, "group_by": "model", "groups": [{"group": "A",
            "architecture": "x86-64", "overall": 5, "tolerance": 0.2, "settings": {}}]})",
         "groups[0].settings: architecture must be a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const temporary_file file(c.text);
        std::string reason;
        EXPECT_FALSE(read_fleet_reference(file.path(), &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

// A baseline of a processor model no machine has judges no group: the summary must not call
// the group's own median "the baseline".
TEST(FleetReference, ABaselineThatMatchesNoGroupIsNamedAsSuch) {
    const std::vector<fleet_entry> fleet = {machine("a1", 100.0, "Model A"),
                                            machine("a2", 90.0, "Model A"),
                                            machine("a3", 95.0, "Model A")};
    const fleet_entry baseline = machine("base", 334.0, "Model Z");
    fleet_settings settings;
    settings.baseline = &baseline;
    const fleet_summary summary = summarize_fleet(fleet, settings);
    EXPECT_EQ(reference_name(summary), "the fleet median");
    EXPECT_EQ(reference_coverage(summary),
              "Groups judged by the baseline: no group; by its own median (no entry): Model A");
    EXPECT_DOUBLE_EQ(summary.reference_overall, 95.0);
}
