// Where a run ran and where its results file goes when many runs share one directory: the
// scheduler's facts from the environment, and the names --results-dir gives files.

#include "app/results_export.h"
#include "app/results_naming.h"
#include "platform/scheduler_facts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using environment = std::map<std::string, std::string>;

std::optional<platform::scheduler_facts> facts_of(const environment& variables) {
    return platform::scheduler_facts_from([&](const char* name, std::string* value) {
        const auto found = variables.find(name);
        if (found == variables.end()) {
            return false;
        }
        *value = found->second;
        return true;
    });
}

std::tm planted_clock() {
    std::tm utc{};
    utc.tm_year = 2025 - 1900;
    utc.tm_mon = 2; // March
    utc.tm_mday = 1;
    utc.tm_hour = 9;
    utc.tm_min = 5;
    utc.tm_sec = 7;
    return utc;
}

// A fresh directory under the temporary directory, removed with its files at the end.
struct scratch_directory {
    std::filesystem::path path;
    scratch_directory() {
        std::random_device random;
        path =
            std::filesystem::temp_directory_path() / ("morvanic-fleet-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~scratch_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }
};

std::string contents_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SchedulerFacts, SlurmEnvironmentGivesTheJobNodeAndTaskAndNothingElseGivesNone) {
    const environment full = {{"SLURM_JOB_ID", "4711"},
                              {"SLURM_ARRAY_JOB_ID", "4700"},
                              {"SLURM_ARRAY_TASK_ID", "11"},
                              {"SLURMD_NODENAME", "n2"},
                              {"SLURM_PROCID", "1"},
                              {"SLURM_CPUS_ON_NODE", "64"},
                              {"SLURM_JOB_NODELIST", "n[1-3]"},
                              {"SLURM_JOB_PARTITION", "fat"}};
    const auto facts = facts_of(full);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->name, "slurm");
    EXPECT_EQ(facts->job_id, 4711);
    EXPECT_EQ(facts->array_job_id, 4700);
    EXPECT_EQ(facts->array_task_id, 11);
    EXPECT_EQ(facts->node_name, "n2");
    EXPECT_EQ(facts->task_id, 1);
    EXPECT_EQ(facts->cpus_on_node, 64);
    EXPECT_EQ(facts->partition, "fat");

    // A batch script outside any array and step: only what is there, nothing made up.
    const auto plain = facts_of({{"SLURM_JOB_ID", "12"}, {"SLURM_CPUS_ON_NODE", "2(x3)"}});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->job_id, 12);
    EXPECT_FALSE(plain->array_job_id || plain->array_task_id || plain->task_id ||
                 plain->cpus_on_node);
    EXPECT_EQ(plain->node_name, "");
    EXPECT_EQ(plain->partition, "");

    // Without a job id that is a number there is no scheduler.
    for (const environment& none :
         {environment{}, environment{{"SLURMD_NODENAME", "n1"}, {"SLURM_PROCID", "0"}},
          environment{{"SLURM_JOB_ID", ""}}, environment{{"SLURM_JOB_ID", "12abc"}}}) {
        EXPECT_FALSE(facts_of(none).has_value()) << none.size();
    }
}

TEST(ResultsNaming, NamesSayHostTimeAndProcessAndNeverMeetForDifferentProcesses) {
    const std::tm clock = planted_clock();
    EXPECT_EQ(results_file_name("n1", clock, 4711, 0), "n1-20250301T090507Z-4711.json");
    EXPECT_EQ(results_file_name("n1", clock, 4711, 1), "n1-20250301T090507Z-4711-2.json");

    // A hundred runs started in the same second on one host.
    std::set<std::string> names;
    for (unsigned long pid = 100; pid < 200; ++pid) {
        names.insert(results_file_name("node", clock, pid, 0));
    }
    // Process ids that read alike once joined to an attempt number must not meet either.
    for (unsigned long pid : {12ul, 1222ul}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            names.insert(results_file_name("node", clock, pid, attempt));
        }
    }
    EXPECT_EQ(names.size(), 106u);

    const struct {
        const char* host;
        const char* start;
    } hosts[] = {
        {"gpu-07.cluster.example", "gpu-07.cluster.example-"},
        {"", "unknown-host-"},
        {"a/b\\c:d e", "a_b_c_d_e-"},
        {"..", "..-"},
    };
    for (const auto& host : hosts) {
        EXPECT_EQ(results_file_name(host.host, clock, 1, 0).rfind(host.start, 0), 0u) << host.host;
    }

    EXPECT_EQ(path_in_directory("results", "a.json"), "results/a.json");
    EXPECT_EQ(path_in_directory("results/", "a.json"), "results/a.json");
    EXPECT_EQ(path_in_directory("", "a.json"), "a.json");
}

TEST(ResultsDirectory, ATakenNameIsNeverReplacedAndConcurrentWritersAllGetTheirOwnFile) {
    scratch_directory directory;
    results_directory_target target;
    target.directory = directory.path.string();
    target.host = "n1";
    target.start_utc = planted_clock();
    target.process_id = 4711;
    ASSERT_EQ(check_results_directory(target), STATUS_OK);

    run_record record;
    record.machine.host = "n1";
    record.repetitions.emplace_back();

    // Another run already holds the first name: it stays as it was.
    const std::filesystem::path first = directory.path / "n1-20250301T090507Z-4711.json";
    std::ofstream(first) << "planted";
    std::string written;
    ASSERT_EQ(write_results_file_into(target, record, &written), STATUS_OK);
    EXPECT_EQ(std::filesystem::path(written).filename(), "n1-20250301T090507Z-4711-2.json");
    EXPECT_EQ(contents_of(first), "planted");
    const auto document = nlohmann::json::parse(contents_of(written));
    EXPECT_EQ(document.at("machine").value("host", ""), "n1") << document.dump(1).substr(0, 600);

    // The worst case: many writers with the very same host, second and process id at once.
    constexpr int writers = 8;
    constexpr int files_each = 5;
    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> paths(writers);
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < files_each; ++i) {
                std::string path;
                if (write_results_file_into(target, record, &path) == STATUS_OK) {
                    paths[w].push_back(path);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> distinct;
    for (const auto& list : paths) {
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), std::size_t{writers * files_each});
    // Every file is whole, and no temporary is left behind.
    const std::vector<std::string> names = directory.names();
    EXPECT_EQ(names.size(), std::size_t{writers * files_each + 2});
    for (const std::string& name : names) {
        ASSERT_EQ(name.rfind("n1-20250301T090507Z-4711", 0), 0u) << name;
        if (name != first.filename().string()) {
            EXPECT_NO_THROW(nlohmann::json::parse(contents_of(directory.path / name))) << name;
        }
    }

    // A directory that is not there is found before the run.
    target.directory = (directory.path / "missing").string();
    EXPECT_EQ(check_results_directory(target), STATUS_REPORT_FAILED);
}
