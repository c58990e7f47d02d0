#pragma once
// What a batch scheduler tells a task it started, for a results file to say where a run ran.
// Slurm hands it over in the task's environment (SLURM_JOB_ID, SLURMD_NODENAME, ...).

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct scheduler_facts {
    std::string name = "slurm";
    int job_id = 0;
    std::optional<int> array_job_id;  // for a task of a job array
    std::optional<int> array_task_id; // its index in the array
    std::string node_name;            // the node as Slurm names it, which may not be the host
    std::optional<int> task_id;       // the task's rank in the job step (SLURM_PROCID)
    std::optional<int> cpus_on_node;  // processors Slurm gave the task's job on this node
    std::string partition;            // the partition the job ran in (SLURM_JOB_PARTITION)

    bool operator==(const scheduler_facts&) const = default;
};

// Looks up one environment variable: true with *value set when it is defined.
using environment_lookup = std::function<bool(const char* name, std::string* value)>;

// The facts that the environment holds; none unless SLURM_JOB_ID is a whole number. A fact
// whose variable is missing or not a whole number (that fits an int) is left out. May throw
// std::bad_alloc.
std::optional<scheduler_facts> scheduler_facts_from(const environment_lookup& lookup);

// The same from this process's own environment.
std::optional<scheduler_facts> read_scheduler_facts();

} // namespace platform
