// The results file, written and read by one list of keys: each part of the document is one
// function template that names its keys in the order they are written, instantiated once
// with the writer and once with the reader. A key added there is written and read alike.

#include "report/results_file.h"

#include "platform/guarded_files.h"
#include "platform/processor_features.h"
#include "records/visible_text.h"
#include "records/warning_kinds.h"
#include "report/json_document.h"
#include "report/printing_rules.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// Keys in the order the schema lists them, for a reader who looks at the file.
using json = nlohmann::ordered_json;

// The name a document gives the program that wrote it.
constexpr const char* PROGRAM_NAME = "morvanic-benchmark";

const char* const variant_keys[BUILD_VARIANT_COUNT] = {"non_optimized", "optimized"};

// Whether the reader insists on a key: the ones --compare relies on. Every other key is read
// when present, so that a file from a later version of the program, or a tool's own, reads.
enum presence { optional_key, required_key };

// The values a whole number of the file may have.
struct whole_range {
    long long lowest;
    long long highest;
};
constexpr whole_range any_int{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
constexpr whole_range thread_range{0, MAX_RESULTS_THREAD_COUNT};

// Writing: every field puts its value under its key, in the order the fields are listed.
class json_writer {
  public:
    static constexpr bool reading = false;
    explicit json_writer(json& node) : node_(node) {}

    void text(const std::string& key, const std::string& value, presence = optional_key) {
        node_[key] = value;
    }
    // A text that is left out when it is empty: a fact the system did not tell.
    void text_if_known(const std::string& key, const std::string& value) {
        if (!value.empty()) {
            node_[key] = value;
        }
    }
    void number(const std::string& key, double value, presence = optional_key) {
        node_[key] = value; // not finite: null
    }
    void integer(const std::string& key, int value, presence = optional_key,
                 whole_range = any_int) {
        node_[key] = value;
    }
    // A whole number that is left out when it is not known.
    void integer_if_known(const std::string& key, const std::optional<int>& value) {
        if (value) {
            node_[key] = *value;
        }
    }
    void flag(const std::string& key, int value) { node_[key] = value != 0; }
    void texts(const std::string& key, const std::vector<std::string>& values) {
        node_[key] = values;
    }
    // The kind of each warning, by name.
    void warning_kinds(const std::string& key, const std::vector<warning_kind>& kinds) {
        json names = json::array();
        for (warning_kind kind : kinds) {
            names.push_back(warning_kind_names[kind]);
        }
        node_[key] = std::move(names);
    }
    template <typename Enum>
    void name(const std::string& key, Enum value, const char* const* names, int,
              presence = optional_key) {
        node_[key] = names[value];
    }
    // A value derived from others: written for the file's readers, not read back.
    void derived(const std::string& key, json value) { node_[key] = std::move(value); }
    // A text by which a reader tells what the document is.
    void identity(const std::string& key, const std::string& value) { node_[key] = value; }
    // Numbers that are left out when they are not known.
    void numbers_if(const std::string& key, const double* values, int count, bool known) {
        if (known) {
            node_[key] = std::vector<double>(values, values + count);
        }
    }
    // 64-bit values as 16 hex digits each.
    void hex_list(const std::string& key, const std::uint64_t* values, int count) {
        json list = json::array();
        for (int i = 0; i < count; ++i) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016" PRIx64, values[i]);
            list.push_back(hex);
        }
        node_[key] = std::move(list);
    }
    template <typename Fields> void object(const std::string& key, presence, Fields&& fields) {
        json child = json::object();
        json_writer writer(child);
        fields(writer);
        node_[key] = std::move(child);
    }
    template <typename Fields>
    void object_if(const std::string& key, bool present, Fields&& fields) {
        if (present) {
            object(key, optional_key, fields);
        }
    }
    // fields(writer, item, index) for every item.
    template <typename Items, typename Fields>
    void list(const std::string& key, presence, Items& items, Fields&& fields) {
        json list = json::array();
        int index = 0;
        for (auto& item : items) {
            json child = json::object();
            json_writer writer(child);
            fields(writer, item, index++);
            list.push_back(std::move(child));
        }
        node_[key] = std::move(list);
    }
    template <typename Items, typename Fields>
    void list_if(const std::string& key, Items& items, bool present, Fields&& fields) {
        if (present) {
            list(key, optional_key, items, fields);
        }
    }
    // A list of exactly count entries.
    template <typename Item, typename Fields>
    void fixed_list(const std::string& key, Item* items, int count, const char*, Fields&& fields) {
        json list = json::array();
        for (int i = 0; i < count; ++i) {
            json child = json::object();
            json_writer writer(child);
            fields(writer, items[i], i);
            list.push_back(std::move(child));
        }
        node_[key] = std::move(list);
    }

  private:
    json& node_;
};

// A key that is missing or of the wrong kind; what names it from the document's root.
struct bad_key {
    std::string what;
};

// Reading: every field takes its value from its key, checked for its kind.
class json_reader {
  public:
    static constexpr bool reading = true;
    json_reader(const json& node, std::string path) : node_(node), path_(std::move(path)) {}

    void text(const std::string& key, std::string& value, presence need = optional_key) {
        if (const json* found = find(key, need)) {
            value = text_of(*found, where(key));
        }
    }
    void text_if_known(const std::string& key, std::string& value) { text(key, value); }
    // null for a value that was not finite: NaN.
    void number(const std::string& key, double& value, presence need = optional_key) {
        if (const json* found = find(key, need)) {
            if (found->is_null()) {
                value = std::numeric_limits<double>::quiet_NaN();
            } else if (found->is_number()) {
                value = found->get<double>();
            } else {
                fail(key, "is not a number");
            }
        }
    }
    // A whole number within its range; any other is refused, never cut to fit.
    void integer(const std::string& key, int& value, presence need = optional_key,
                 whole_range range = any_int) {
        if (const json* found = find(key, need)) {
            if (!found->is_number_integer()) {
                fail(key, "is not a whole number");
            }
            const std::optional<long long> number =
                whole_number_in_range(*found, range.lowest, range.highest);
            if (!number) {
                fail(key, "is " + found->dump() + ", outside " + std::to_string(range.lowest) +
                              " to " + std::to_string(range.highest));
            }
            value = static_cast<int>(*number);
        }
    }
    // The schema version comes first and alone: a file of another version may hold anything.
    void schema_version(const std::string& key) {
        const json& found = *find(key, required_key);
        if (!found.is_number_integer()) {
            fail(key, "is not a whole number");
        }
        if (whole_number_in_range(found, RESULTS_SCHEMA_VERSION, RESULTS_SCHEMA_VERSION) !=
            RESULTS_SCHEMA_VERSION) {
            throw bad_key{"schema version " + found.dump() + ", but this program reads version " +
                          std::to_string(RESULTS_SCHEMA_VERSION)};
        }
    }
    void integer_if_known(const std::string& key, std::optional<int>& value) {
        if (find(key, optional_key) != nullptr) {
            int known = 0;
            integer(key, known);
            value = known;
        }
    }
    void flag(const std::string& key, int& value) {
        if (const json* found = find(key, optional_key)) {
            if (!found->is_boolean()) {
                fail(key, "is not true or false");
            }
            value = found->get<bool>() ? 1 : 0;
        }
    }
    void flag(const std::string& key, bool& value) {
        int known = value ? 1 : 0;
        flag(key, known);
        value = known != 0;
    }
    void texts(const std::string& key, std::vector<std::string>& values) {
        if (const json* found = find(key, optional_key)) {
            const json& list = list_of(*found, key);
            values.clear();
            for (std::size_t i = 0; i < list.size(); ++i) {
                values.push_back(text_of(list[i], where(key) + "[" + std::to_string(i) + "]"));
            }
        }
    }
    // A kind this program does not know (one a later version added) reads as "other".
    void warning_kinds(const std::string& key, std::vector<warning_kind>& kinds) {
        std::vector<std::string> names;
        texts(key, names);
        kinds.clear();
        for (const std::string& name : names) {
            kinds.push_back(warning_kind_named(name));
        }
    }
    // The value is the index of its name.
    template <typename Enum>
    void name(const std::string& key, Enum& value, const char* const* names, int count,
              presence need = optional_key) {
        if (const json* found = find(key, need)) {
            const std::string text = text_of(*found, where(key));
            for (int i = 0; i < count; ++i) {
                if (text == names[i]) {
                    value = static_cast<Enum>(i);
                    return;
                }
            }
            fail(key, "is not a known name: \"" + visible_text(text) + "\"");
        }
    }
    void derived(const std::string&, const json&) {}
    // Never refused: whatever is not a text (or is missing) reads as the empty text, and the
    // reader that asked says what the document is not.
    void identity(const std::string& key, std::string& value) {
        const json* found = find(key, optional_key);
        value = found != nullptr && found->is_string() ? found->get<std::string>() : "";
    }
    void numbers_if(const std::string& key, double* values, int count, bool& known) {
        const json* found = find(key, optional_key);
        known = found != nullptr;
        if (known) {
            const json& list = list_of(*found, key);
            if (list.size() != static_cast<std::size_t>(count)) {
                fail(key, "does not hold " + std::to_string(count) + " numbers");
            }
            json_reader entries(list, where(key));
            for (int i = 0; i < count; ++i) {
                entries.number_at(i, values[i]);
            }
        }
    }
    void hex_list(const std::string& key, std::uint64_t* values, int count) {
        if (const json* found = find(key, optional_key)) {
            const json& list = list_of(*found, key);
            if (list.size() != static_cast<std::size_t>(count)) {
                fail(key, "does not hold " + std::to_string(count) + " fingerprints");
            }
            for (int i = 0; i < count; ++i) {
                const std::string at = where(key) + "[" + std::to_string(i) + "]";
                const std::string text = text_of(list[i], at);
                char* end = nullptr;
                values[i] = std::strtoull(text.c_str(), &end, 16);
                if (text.size() != 16 || *end != '\0') {
                    throw bad_key{"key \"" + at + "\" is not 16 hex digits"};
                }
            }
        }
    }
    template <typename Fields> void object(const std::string& key, presence need, Fields&& fields) {
        if (const json* found = find(key, need)) {
            json_reader reader(*found, where(key));
            fields(reader);
        }
    }
    template <typename Fields>
    void object_if(const std::string& key, bool& present, Fields&& fields) {
        present = find(key, optional_key) != nullptr;
        object(key, optional_key, fields);
    }
    template <typename Items, typename Fields>
    void list(const std::string& key, presence need, Items& items, Fields&& fields) {
        if (const json* found = find(key, need)) {
            const json& list = list_of(*found, key);
            items.assign(list.size(), typename Items::value_type{});
            for (std::size_t i = 0; i < list.size(); ++i) {
                json_reader reader(list[i], where(key) + "[" + std::to_string(i) + "]");
                fields(reader, items[i], static_cast<int>(i));
            }
        }
    }
    template <typename Items, typename Fields>
    void list_if(const std::string& key, Items& items, bool& present, Fields&& fields) {
        present = find(key, optional_key) != nullptr;
        list(key, optional_key, items, fields);
    }
    template <typename Item, typename Fields>
    void fixed_list(const std::string& key, Item* items, int count, const char* wrong_count,
                    Fields&& fields) {
        const json& list = list_of(*find(key, required_key), key);
        if (list.size() != static_cast<std::size_t>(count)) {
            fail(key, wrong_count);
        }
        for (int i = 0; i < count; ++i) {
            json_reader reader(list[i], where(key) + "[" + std::to_string(i) + "]");
            fields(reader, items[i], i);
        }
    }

  private:
    // The key's value; null when an optional key is missing. A node that is no object has
    // no keys.
    const json* find(const std::string& key, presence need) const {
        if (node_.is_object()) {
            const auto found = node_.find(key);
            if (found != node_.end()) {
                return &*found;
            }
        }
        if (need == required_key) {
            throw bad_key{"missing key \"" + where(key) + "\""};
        }
        return nullptr;
    }
    std::string where(const std::string& key) const {
        return path_.empty() ? key : path_ + "." + key;
    }
    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw bad_key{"key \"" + where(key) + "\" " + what};
    }
    static std::string text_of(const json& value, const std::string& at) {
        if (!value.is_string()) {
            throw bad_key{"key \"" + at + "\" is not a text"};
        }
        return value.get<std::string>();
    }
    const json& list_of(const json& value, const std::string& key) const {
        if (!value.is_array()) {
            fail(key, "is not a list");
        }
        return value;
    }
    void number_at(int index, double& value) const {
        const json& entry = node_[static_cast<std::size_t>(index)];
        if (entry.is_null()) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (entry.is_number()) {
            value = entry.get<double>();
        } else {
            throw bad_key{"key \"" + path_ + "[" + std::to_string(index) + "]\" is not a number"};
        }
    }

    const json& node_;
    std::string path_;
};

// What the document holds beside the record's own members: the median repetition's results
// at its top level, and counts the record keeps as list sizes.
struct document_extras {
    int schema_version = RESULTS_SCHEMA_VERSION;
    std::string program_name = PROGRAM_NAME;
    repetition_record top;
    int repetition_count = 1;
    int median_from_one = 1;
    bool has_repetitions = false;
    bool has_spread = false;
    bool median_only = false; // reading: leave every repetition in full and the fingerprints
};

// "Maximum" and the like as lower-case keys.
std::string lower_case(const char* text) {
    std::string key = text;
    for (char& c : key) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}

template <typename Io, typename Spread> void spread_fields(Io& io, Spread& spread) {
    io.number("median", spread.median, required_key);
    io.number("min", spread.minimum);
    io.number("max", spread.maximum);
    io.number("mean", spread.mean);
    io.number("stddev", spread.standard_deviation, required_key);
    io.number("cv", spread.coefficient_of_variation);
}

template <typename Io, typename Job>
void job_fields(Io& io, Job& job, const program_record& program) {
    io.name("type", job.job_type, job_type_names, JOB_TYPE_COUNT, required_key);
    io.name("build_variant", job.build_variant, build_variant_names, BUILD_VARIANT_COUNT,
            required_key);
    // The optimized jobs run the level chosen for this machine, the non-optimized ones the
    // baseline build.
    io.derived("instruction_set", job.build_variant == VARIANT_OPTIMIZED
                                      ? program.optimized_isa
                                      : std::string(platform::isa_level_name(0)));
    io.integer("threads", job.thread_count, optional_key, thread_range);
    io.number("time_per_kernel", job.time_per_kernel);
    if constexpr (Io::reading) {
        job.block.valid = 1; // a job in the file filed its block, unless the file says not
    }
    io.flag("valid", job.block.valid);
    io.number("score", job.block.score, required_key);
    io.number("ratio", job.block.ratio);
    io.object("statistics", optional_key, [&](auto& statistics) {
        for (const statistic_row& row : statistic_rows) {
            statistics.number(lower_case(row.label), job.block.*row.value);
        }
    });
    io.fixed_list("rates", job.block.rates, KERNEL_COUNT, "does not hold 24 kernels",
                  [](auto& entry, auto& rate, int kernel) {
                      entry.derived("kernel", kernel + 1);
                      entry.derived("name", kernel_names[kernel]);
                      entry.number("mflops", rate, required_key);
                  });
    // How much of the processors the job had: the shares for the file's readers, and what
    // they were measured from.
    io.derived("processor_share", processor_share(job.processor_time, job.thread_count));
    io.derived("stolen_share", stolen_share(job.processor_time));
    io.number("wall_seconds", job.processor_time.wall_seconds);
    io.object("processor_time", optional_key, [&](auto& time) {
        time.number("cpu_seconds", job.processor_time.cpu_seconds);
        time.number("thread_wall_seconds", job.processor_time.thread_wall_seconds);
        time.number("stolen_seconds", job.processor_time.stolen_seconds);
        time.integer("logical_processors", job.processor_time.processor_count);
    });
    // Each pass's own rates, from which the job's are the mean: how far the passes agreed.
    io.object_if("passes", job.passes_known, [&](auto& passes) {
        passes.derived("spread", pass_spread(job));
        bool every_pass = true;
        passes.fixed_list("each", job.pass_rates, PASS_COUNT, "does not hold 3 passes",
                          [&](auto& entry, auto& rates, int pass) {
                              entry.derived("pass", pass + 1);
                              entry.derived("score", geometric_mean(rates, KERNEL_COUNT));
                              bool known = true;
                              entry.numbers_if("mflops", rates, KERNEL_COUNT, known);
                              every_pass = every_pass && known;
                          });
        if constexpr (Io::reading) {
            job.passes_known = job.passes_known && every_pass; // a pass without rates: none
        }
    });
    io.object("speed_probe", optional_key, [&](auto& probe) {
        probe.number("before_seconds", job.probe_before);
        probe.number("after_seconds", job.probe_after);
        probe.derived("speed_change", speed_change(job));
        probe.number("throughput_before_seconds", job.throughput_before);
        probe.number("throughput_after_seconds", job.throughput_after);
        probe.derived("throughput_change", throughput_change(job));
    });
}

// The jobs and scores of one repetition, under the keys a document has at its top level.
template <typename Io, typename Repetition>
void results_fields(Io& io, Repetition& repetition, const program_record& program) {
    io.list("jobs", required_key, repetition.jobs,
            [&](auto& entry, auto& job, int) { job_fields(entry, job, program); });
    io.object("variants", optional_key, [&](auto& variants) {
        for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
            variants.object(variant_keys[variant], optional_key, [&](auto& each) {
                each.number("score", repetition.variants[variant].score);
            });
        }
    });
    auto& overall = repetition.variants[VARIANT_NON_OPTIMIZED].score;
    auto& optimized = repetition.variants[VARIANT_OPTIMIZED].score;
    io.number("overall_result", overall, required_key);
    io.number("optimized_score", optimized, required_key);
    io.derived("optimized_ratio", optimized / overall);
}

template <typename Io, typename Machine> void machine_fields(Io& io, Machine& machine) {
    io.text_if_known("host", machine.host);
    io.text("cpu", machine.cpu, required_key);
    if constexpr (Io::reading) {
        // Files from before the key existed were all written by x86-64 programs.
        machine.architecture = "x86-64";
    }
    io.text_if_known("architecture", machine.architecture);
    io.integer("logical_processors", machine.logical_processors, optional_key, thread_range);
    io.object("operating_system", optional_key, [&](auto& system) {
        system.text("name", machine.facts.system_name);
        system.text("version", machine.facts.system_version);
        system.text_if_known("distribution", machine.facts.distribution);
    });
    io.text_if_known("frequency_governor", machine.facts.frequency_governor);
    io.numbers_if("load_averages", machine.facts.load_averages, 3, machine.facts.has_load_averages);
}

template <typename Io, typename Facts> void scheduler_fields(Io& io, Facts& facts) {
    io.text("name", facts.name);
    io.integer("job_id", facts.job_id, required_key);
    io.integer_if_known("array_job_id", facts.array_job_id);
    io.integer_if_known("array_task_id", facts.array_task_id);
    io.text_if_known("node_name", facts.node_name);
    io.integer_if_known("task_id", facts.task_id);
    io.integer_if_known("cpus_on_node", facts.cpus_on_node);
    io.text_if_known("partition", facts.partition);
}

// Only a run that a batch scheduler started has the scheduler's object.
template <typename Io, typename Record> void scheduler_object(Io& io, Record& record) {
    if constexpr (Io::reading) {
        bool present = false;
        platform::scheduler_facts facts;
        io.object_if("scheduler", present, [&](auto& part) { scheduler_fields(part, facts); });
        if (present) {
            record.scheduler = facts;
        }
    } else if (record.scheduler) {
        io.object("scheduler", optional_key,
                  [&](auto& part) { scheduler_fields(part, *record.scheduler); });
    }
}

template <typename Io, typename Record, typename Extras>
void run_fields(Io& io, Record& record, Extras& extras) {
    io.name("mode", record.used.execution_mode, execution_mode_names, EXECUTION_MODE_COUNT,
            required_key);
    io.number("time_per_kernel", record.used.time_per_kernel, required_key);
    io.integer("core_setting", record.given.core_count, optional_key, thread_range);
    io.integer("thread_count", record.used.core_count, required_key, {1, MAX_RESULTS_THREAD_COUNT});
    io.text("date", extras.top.date);
    io.text("start_time", record.start_time);
    io.number("wall_seconds", record.wall_seconds);
    io.text("comment", record.used.comment);
    io.text_if_known("label", record.label);
    io.integer("repetitions", extras.repetition_count, required_key, {1, MAX_RESULTS_REPETITIONS});
    io.integer("median_repetition", extras.median_from_one, optional_key,
               {1, MAX_RESULTS_REPETITIONS});
    io.object("verification", required_key, [&](auto& verification) {
        verification.name("verdict", record.verification.verdict, verification_verdict_names,
                          VERIFICATION_VERDICT_COUNT, required_key);
        if (!extras.median_only) {
            verification.object("fingerprints", optional_key, [&](auto& fingerprints) {
                for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
                    fingerprints.hex_list(variant_keys[variant],
                                          &record.verification.fingerprints[variant][0][0],
                                          PASS_COUNT * KERNEL_COUNT);
                }
            });
        }
    });
    io.texts("warnings", record.warnings);
    io.warning_kinds("warning_kinds", record.warning_kinds);
    scheduler_object(io, record);
}

// The object that names the program which wrote the document, its name first: a reader that
// takes only this program's files looks at the name before anything else.
template <typename Io, typename Name, typename Fields>
void program_object(Io& io, presence need, Name& name, Fields&& fields) {
    io.object("program", need, [&](auto& program) {
        program.identity("name", name);
        fields(program);
    });
}

template <typename Io, typename Record, typename Extras>
void document_fields(Io& io, Record& record, Extras& extras) {
    if constexpr (Io::reading) {
        io.schema_version("schema_version");
    }
    io.integer("schema_version", extras.schema_version, required_key);
    io.derived("schema_note", "Readers ignore keys they do not know; see docs/results-json.md.");
    program_object(io, required_key, extras.program_name, [&](auto& program) {
        program.text("version", record.program.version, required_key);
        program.text("compiler", record.program.compiler);
        program.object("kernel_flags", optional_key, [&](auto& flags) {
            for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
                flags.text(variant_keys[variant], record.program.kernel_flags[variant]);
            }
        });
        program.text("optimized_instruction_set", record.program.optimized_isa);
        program.text("target_platform", record.program.target_platform);
        program.flag("profile_feedback", record.program.profile_feedback);
        program.text("profile_training", record.program.profile_training);
    });
    io.object("machine", required_key,
              [&](auto& machine) { machine_fields(machine, record.machine); });
    io.object("run", required_key, [&](auto& run) { run_fields(run, record, extras); });
    results_fields(io, extras.top, record.program);
    if (!extras.median_only) {
        io.list_if("repetitions", record.repetitions, extras.has_repetitions,
                   [&](auto& entry, auto& repetition, int index) {
                       entry.derived("repetition", index + 1);
                       entry.text("date", repetition.date);
                       entry.texts("warnings", repetition.warnings);
                       entry.warning_kinds("warning_kinds", repetition.warning_kinds);
                       results_fields(entry, repetition, record.program);
                   });
    }
    io.object_if("spread", extras.has_spread, [&](auto& spread) {
        spread.object("overall_result", required_key,
                      [&](auto& score) { spread_fields(score, record.spread.overall_result); });
        spread.object("optimized_score", required_key,
                      [&](auto& score) { spread_fields(score, record.spread.optimized_score); });
        spread.list("jobs", required_key, record.spread.jobs, [&](auto& entry, auto& job, int) {
            entry.name("type", job.job_type, job_type_names, JOB_TYPE_COUNT, required_key);
            entry.name("build_variant", job.build_variant, build_variant_names, BUILD_VARIANT_COUNT,
                       required_key);
            entry.object("score", required_key,
                         [&](auto& score) { spread_fields(score, job.score); });
        });
    });
}

// A repetition read from a file: the variants derived from its jobs as the run derived them,
// with the scores as the file has them.
void settle_repetition(repetition_record* repetition) {
    const double scores[BUILD_VARIANT_COUNT] = {repetition->variants[0].score,
                                                repetition->variants[1].score};
    derive_variants(repetition);
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        repetition->variants[variant].score = scores[variant];
    }
}

// Files written before warnings had kinds (or by a tool that left them out) give each
// warning the kind its words name.
void settle_warning_kinds(const std::vector<std::string>& warnings,
                          std::vector<warning_kind>* kinds) {
    if (kinds->size() == warnings.size()) {
        return;
    }
    kinds->clear();
    for (const std::string& warning : warnings) {
        kinds->push_back(warning_kind_of_text(warning));
    }
}

// The program.name of a document; empty when it has none as a text.
std::string program_name_of(const json& document) {
    std::string name;
    json_reader reader(document, "");
    program_object(reader, optional_key, name, [](auto&) {});
    return name;
}

results_file_content content_of_document(const json& document, const results_reading& how) {
    if (how.this_program_only && program_name_of(document) != PROGRAM_NAME) {
        throw bad_key{std::string("not a results file of ") + PROGRAM_NAME};
    }
    results_file_content content;
    run_record& record = content.record;
    document_extras extras;
    extras.median_only = how.median_only;
    json_reader reader(document, "");
    document_fields(reader, record, extras);
    content.repetition_count = extras.repetition_count;

    // A file with the spread but without its repetitions (a tool's own) still counts as
    // repeated: its top-level results stand for the median repetition.
    record.repeated = extras.has_repetitions || extras.has_spread;
    settle_warning_kinds(record.warnings, &record.warning_kinds);
    if (!extras.has_repetitions) {
        extras.top.warnings = record.warnings;
        extras.top.warning_kinds = record.warning_kinds;
        record.repetitions = {extras.top};
    }
    record.median_repetition = extras.has_repetitions ? extras.median_from_one - 1 : 0;
    if (record.median_repetition < 0 ||
        record.median_repetition >= static_cast<int>(record.repetitions.size())) {
        throw bad_key{"key \"run.median_repetition\" names no repetition of the file"};
    }
    for (repetition_record& repetition : record.repetitions) {
        settle_warning_kinds(repetition.warnings, &repetition.warning_kinds);
        settle_repetition(&repetition);
    }
    // The file holds the settings as used, and of the given ones only -j.
    const int core_setting = record.given.core_count;
    record.given = record.used;
    record.given.core_count = core_setting;
    if (record.verification.verdict == VERIFICATION_PASSED) {
        record.verification.differing_pass = -1; // as a passed check leaves them
        record.verification.differing_kernel = 0;
    }
    return content;
}

// The content of a document, or nothing with *error set.
std::optional<results_file_content>
results_content_of(const json& document, const results_reading& how, std::string* error) {
    try {
        return content_of_document(document, how);
    } catch (const bad_key& bad) {
        *error = bad.what;
        return std::nullopt;
    } catch (const json::exception& unexpected) {
        // Every value is checked for its kind before it is taken; should one slip through,
        // the file is refused, not the program ended.
        *error = "a value that cannot be read (JSON error " + std::to_string(unexpected.id) + ")";
        return std::nullopt;
    }
}

} // namespace

std::string results_json_text(const run_record& record) {
    document_extras extras;
    extras.top = record.median();
    extras.repetition_count = static_cast<int>(record.repetitions.size());
    extras.median_from_one = record.median_repetition + 1;
    extras.has_repetitions = record.repeated;
    extras.has_spread = record.repeated;
    json document;
    json_writer writer(document);
    document_fields(writer, record, extras);
    // Invalid UTF-8 (a comment cut by the user's own bytes) becomes U+FFFD, not an error.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void write_results_json(const run_record& record, std::FILE* out) {
    const std::string text = results_json_text(record);
    std::fwrite(text.data(), 1, text.size(), out);
}

const record_writer results_file_writer{output_mode::binary, write_results_json};

std::optional<results_file_content>
parse_results_file(const std::string& text, const results_reading& how, std::string* error) {
    json document;
    // Read as its median repetition, a file's every repetition and its fingerprints are not
    // kept: they are most of its bytes.
    static const std::vector<std::vector<std::string>> unread_by_median = {
        {"repetitions"}, {"run", "verification", "fingerprints"}};
    if (!parse_whole_json_document(text, &document, error,
                                   how.median_only ? unread_by_median
                                                   : std::vector<std::vector<std::string>>{})) {
        return std::nullopt;
    }
    return results_content_of(document, how, error);
}

std::optional<run_record> parse_results_json(const std::string& text, std::string* error) {
    std::optional<results_file_content> content = parse_results_file(text, {}, error);
    if (!content) {
        return std::nullopt;
    }
    return std::move(content->record);
}

std::optional<run_record> read_results_file(const std::string& file_name, std::string* error) {
    std::string text;
    if (!platform::read_small_regular_file(file_name, RESULTS_FILE_SIZE_LIMIT, &text, error)) {
        return std::nullopt;
    }
    return parse_results_json(text, error);
}
