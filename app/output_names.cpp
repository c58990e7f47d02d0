/*
 * Gathers the names of the files a run is to write and compares them pairwise, so that a clash is
 * found while nothing has been replaced yet. The three report names are derived from the report
 * name; the results and metrics files join the list only when they were asked for. The first clash
 * found ends the check.
 */
#include "app/output_names.h"

#include "app/print_text.h"
#include "app/report_files.h"
#include "platform/guarded_files.h"

#include <string>
#include <vector>

namespace {

struct output {
    const char* what;
    std::string file_name;
};

} // namespace

bool outputs_are_distinct(const benchmark_params& params) {
    std::vector<output> outputs = {
        {"report", html_report_name(params.report_name)},
        {"report", text_report_name(params.report_name)},
        {"lock file of the reports", report_lock_file_name(params.report_name)},
    };
    if (params.json_file != nullptr) {
        outputs.push_back({"results file", params.json_file});
    }
    if (params.metrics_file != nullptr) {
        outputs.push_back({"metrics file", params.metrics_file});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Starting after i compares each pair once: three outputs make 3 pairs, five make 10.
        // Report name "a" with results file "a.html" is one such clash.
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (platform::same_directory_entry(outputs[i].file_name, outputs[j].file_name)) {
                print_text(stderr,
                           "morvanic-benchmark: the %s \"%s\" and the %s \"%s\" are the same "
                           "file; give them different names\n",
                           outputs[i].what, outputs[i].file_name.c_str(), outputs[j].what,
                           outputs[j].file_name.c_str());
                return false;
            }
        }
    }
    return true;
}
