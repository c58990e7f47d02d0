/*
 * Sets each machine's result against its own earlier ones. The index groups the earlier results by
 * machine identity and sorts each list oldest first; history_of relies on that order to stop at
 * the first result that is not earlier, to find the newest comparable ones from the back and the
 * oldest from the front. The two functions at the end put the usual score and the trend into
 * words, and go by the fields history_of leaves unset when there is too little to compare with.
 */
#include "fleet/fleet_history.h"

#include "fleet/fleet_verdicts.h"
#include "fleet/robust_statistics.h"
#include "fleet/start_time.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

history_index::history_index(const std::vector<const fleet_entry*>& earlier) {
    for (const fleet_entry* entry : earlier) {
        const std::string identity = machine_identity(*entry);
        const std::optional<std::int64_t> start = start_time_seconds(entry->start_time);
        // A result of no named machine, or of no known time, belongs to no history.
        if (!identity.empty() && start) {
            // The index keeps pointers, not copies: the entries must outlive it and every history
            // made from it.
            machines_[identity].emplace_back(*start, entry);
        }
    }
    // Oldest first; among equal times the later file name counts as the newer, as it does
    // for the files of the fleet.
    for (auto& [identity, results] : machines_) {
        std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : a.second->file_name < b.second->file_name;
        });
    }
}

const std::vector<std::pair<std::int64_t, const fleet_entry*>>&
history_index::of(const std::string& identity) const {
    // One static empty list lets an unknown machine get a reference that stays valid after the
    // return.
    static const std::vector<std::pair<std::int64_t, const fleet_entry*>> none;
    const auto found = machines_.find(identity);
    return found == machines_.end() ? none : found->second;
}

machine_history history_of(const fleet_entry& entry, double score, const history_index& index,
                           fleet_measure measure) {
    machine_history history;
    const std::string identity = machine_identity(entry);
    const std::optional<std::int64_t> now = start_time_seconds(entry.start_time);
    if (identity.empty() || !now) {
        return history;
    }
    for (const auto& [start, earlier] : index.of(identity)) {
        // The list is sorted by start time, so nothing after this point can be earlier. A result
        // with the same start time is left out too.
        if (start >= *now) {
            break;
        }
        if (earlier->file_name == entry.file_name) {
            continue;
        }
        history_point point;
        point.entry = earlier;
        point.start = start;
        point.score = measured_score(*earlier, measure).value;
        point.differences = settings_differences(entry.settings, earlier->settings);
        point.comparable = point.differences.empty();
        history.points.push_back(std::move(point));
    }

    // The usual score: the median of the newest comparable results.
    std::vector<double> usual_scores;
    // Walks from the newest result backwards and stops at HISTORY_MOST_RESULTS comparable ones.
    // usual_newest is set once, by the first one found; usual_oldest is overwritten each time and
    // so ends at the last one taken.
    for (auto point = history.points.rbegin();
         point != history.points.rend() && usual_scores.size() < HISTORY_MOST_RESULTS; ++point) {
        if (point->comparable) {
            usual_scores.push_back(point->score);
            history.usual_oldest = point->entry;
            if (history.usual_newest == nullptr) {
                history.usual_newest = point->entry;
            }
        }
    }
    history.usual_count = usual_scores.size();
    history.short_history = usual_scores.size() < HISTORY_LEAST_RESULTS;
    // With one or two comparable results the usual score and its ratio stay NaN, but the trend
    // below needs just one.
    if (!history.short_history) {
        history.usual = finite_median(usual_scores);
        history.usual_ratio = ratio_of(score, history.usual);
    }

    // The trend: from the oldest comparable result to this one.
    const auto oldest = std::find_if(history.points.begin(), history.points.end(),
                                     [](const history_point& point) { return point.comparable; });
    if (oldest != history.points.end()) {
        history.trend_from = oldest->entry;
        history.months = static_cast<double>(*now - oldest->start) / SECONDS_PER_MONTH;
        const double ratio = ratio_of(score, oldest->score);
        history.change = ratio - 1.0;
        // The change is compounded: a ratio of 0.89 over 6 months gives 0.89^(1/6) - 1, about
        // -0.019 a month.
        history.change_per_month =
            history.months > 0.0 ? std::pow(ratio, 1.0 / history.months) - 1.0 : NAN;
    }
    return history;
}

namespace {

// The day of a start time, "2026-06-03".
std::string day_of(const fleet_entry* entry) {
    return entry != nullptr ? entry->start_time.substr(0, 10) : "";
}

// Changes under 10 % get one decimal, larger ones none: -0.019 becomes "-1.9 %" and -0.11 becomes
// "-11 %".
std::string percent_text(double fraction) {
    char text[32];
    // -0.4 % is shown as "-0 %": the sign says which way it went.
    std::snprintf(text, sizeof text, "%s%.*f %%", fraction < 0.0 ? "-" : "+",
                  std::fabs(fraction) < 0.1 ? 1 : 0, std::fabs(fraction) * 100.0);
    return text;
}

} // namespace

std::string usual_in_words(double score, const machine_history& history, double threshold) {
    if (history.short_history) {
        return "short history: " + std::to_string(history.usual_count) + " comparable earlier " +
               (history.usual_count == 1 ? "result" : "results") + ", " +
               std::to_string(HISTORY_LEAST_RESULTS) + " needed for its usual score";
    }
    // Two decimals, more where two would round a ratio across the threshold it is judged by.
    std::string ratio = ratio_text(history.usual_ratio);
    // A ratio of 0.8996 against a threshold of 0.9 would read as 0.90, and as 0.900 with three
    // decimals, as if it had passed; the loop goes on to "0.8996". It gives up after six decimals,
    // and a threshold of 0 skips it.
    for (int decimals = 3;
         threshold > 0.0 && decimals <= 6 &&
         (std::strtod(ratio.c_str(), nullptr) < threshold) != (history.usual_ratio < threshold);
         ++decimals) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, history.usual_ratio);
        ratio = text;
    }
    return value_text(score) + " is " + ratio + " of its usual " + value_text(history.usual) +
           " (median of " + std::to_string(history.usual_count) + " earlier results, " +
           day_of(history.usual_oldest) + " to " + day_of(history.usual_newest) + ")";
}

std::string trend_in_words(const machine_history& history) {
    if (history.trend_from == nullptr || !std::isfinite(history.change)) {
        return "";
    }
    const double months = std::round(history.months);
    // Less than half a month rounds to 0; the text then names the starting day and gives no
    // monthly rate.
    if (months < 1.0) {
        return percent_text(history.change) + " since " + day_of(history.trend_from);
    }
    char span[48];
    std::snprintf(span, sizeof span, " over %.0f %s", months, months == 1.0 ? "month" : "months");
    return percent_text(history.change) + span + " (" + percent_text(history.change_per_month) +
           " a month)";
}
