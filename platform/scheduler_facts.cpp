/*
 * Builds a record of a batch job from environment variables. The job id decides whether there is a
 * record at all, while the other variables each fill one field on their own. The lookup is a
 * parameter, so the same code can read the process environment or a substitute.
 */
#include "platform/scheduler_facts.h"

#include "platform/host_environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// The variable's value when it is wholly a decimal number that fits an int.
std::optional<int> whole_number(const environment_lookup& lookup, const char* name) {
    std::string text;
    if (!lookup(name, &text) || text.empty()) {
        return std::nullopt;
    }
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // "12a" stops at the 'a' and is refused; 3000000000 fits a 64-bit long but not an int.
    if (*end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace

std::optional<scheduler_facts> scheduler_facts_from(const environment_lookup& lookup) {
    const std::optional<int> job_id = whole_number(lookup, "SLURM_JOB_ID");
    if (!job_id) {
        return std::nullopt;
    }
    scheduler_facts facts;
    facts.job_id = *job_id;
    facts.array_job_id = whole_number(lookup, "SLURM_ARRAY_JOB_ID");
    facts.array_task_id = whole_number(lookup, "SLURM_ARRAY_TASK_ID");
    lookup("SLURMD_NODENAME", &facts.node_name);
    facts.task_id = whole_number(lookup, "SLURM_PROCID");
    facts.cpus_on_node = whole_number(lookup, "SLURM_CPUS_ON_NODE");
    lookup("SLURM_JOB_PARTITION", &facts.partition);
    return facts;
}

std::optional<scheduler_facts> read_scheduler_facts() {
    return scheduler_facts_from(environment_value);
}

} // namespace platform
