/*
 * Runs the repetitions one after another, then reads all their results and prints one summary for
 * the set. The summary waits until every run has succeeded; the first failure returns its status
 * at once and leaves *median and *printed as they were. Results, ranking and repetitions share one
 * index, so the median's index fits each of them. The list must hold at least one repetition.
 */
#include "app/repeated_run_stage.h"

#include "app/run_stage.h"
#include "app/summary.h"
#include "report/score_spread.h"

benchmark_status run_repetitions_and_print_summary(const std::vector<benchmark*>& repetitions,
                                                   int* median, std::vector<std::string>* printed,
                                                   std::FILE* out, std::FILE* err,
                                                   bool progress_line) {
    const int count = static_cast<int>(repetitions.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            benchmark_verification verification{};
            // The first object has already run by now, so its verdict can be read; it has to be
            // handed over before the next run starts.
            benchmark_get_verification(repetitions.front(), &verification);
            benchmark_set_verification(repetitions[i], &verification);
        }
        const benchmark_status status =
            run_benchmark_or_report_failure(repetitions[i], out, err, progress_line);
        if (status != STATUS_OK) {
            return status;
        }
    }

    std::vector<benchmark_results> results(repetitions.size());
    std::vector<double> ranking;
    for (int i = 0; i < count; ++i) {
        benchmark_get_results(repetitions[i], &results[i]);
        ranking.push_back(ranking_score(results[i]));
    }
    *median = median_repetition(ranking);

    end_run_output(out, progress_line);
    print_summary(out, results[*median]);
    print_spread_lines(out, results);
    for (int i = 0; i < count; ++i) {
        // Counted from 1 for the reader: index 0 of 3 gives "repetition 1/3: ".
        const std::string prefix =
            "repetition " + std::to_string(i + 1) + "/" + std::to_string(count) + ": ";
        print_run_warnings(out, err, repetitions[i], prefix, printed);
    }
    return STATUS_OK;
}
