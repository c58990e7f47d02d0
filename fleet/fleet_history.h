#pragma once
// Each machine against its own history: its earlier results in --previous (any number of
// months), oldest first; its usual score, the median of its newest comparable ones; and its
// trend from the oldest comparable result to this one. A machine that loses a few per cent a
// month passes a check against its one newest earlier result for months; against its usual
// score it does not.

#include "benchmark/settings_comparison.h"
#include "fleet/fleet_entry.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The usual score is the median of at most this many of the newest comparable earlier
// results (a year of monthly checks), and needs at least HISTORY_LEAST_RESULTS of them.
constexpr std::size_t HISTORY_MOST_RESULTS = 12;
constexpr std::size_t HISTORY_LEAST_RESULTS = 3;

// An average month in seconds (365.2425 days / 12), which the trend per month goes by.
constexpr double SECONDS_PER_MONTH = 2629746.0;

// One earlier result of the machine.
struct history_point {
    const fleet_entry* entry = nullptr;
    std::int64_t start = 0;                       // seconds since 1970 of its start time
    double score = 0.0;                           // its measured score
    bool comparable = true;                       // run with this run's settings
    std::vector<settings_difference> differences; // from this run's settings
};

struct machine_history {
    std::vector<history_point> points; // every earlier result, oldest first
    // The usual score: the median of the newest comparable results; NaN with too few.
    std::size_t usual_count = 0; // the results it is the median of
    double usual = std::numeric_limits<double>::quiet_NaN();
    double usual_ratio = std::numeric_limits<double>::quiet_NaN(); // this score over it
    const fleet_entry* usual_oldest = nullptr;                     // of those it is made of
    const fleet_entry* usual_newest = nullptr;
    bool short_history = true; // fewer than HISTORY_LEAST_RESULTS comparable results
    // From the oldest comparable earlier result to this one: the change (-0.11: 11 % lower),
    // the months between them and the change per month, compounded; NaN without one.
    const fleet_entry* trend_from = nullptr;
    double change = std::numeric_limits<double>::quiet_NaN();
    double months = 0.0;
    double change_per_month = std::numeric_limits<double>::quiet_NaN();
};

// The earlier results of every machine, each machine's oldest first, found in one pass so
// that a fleet of ten thousand machines with a year of results is read in linear time.
class history_index {
  public:
    // earlier: the results that have a score to compare with.
    explicit history_index(const std::vector<const fleet_entry*>& earlier);

    // The earlier results of the machine with this identity, oldest first; empty for none.
    const std::vector<std::pair<std::int64_t, const fleet_entry*>>&
    of(const std::string& identity) const;

  private:
    std::map<std::string, std::vector<std::pair<std::int64_t, const fleet_entry*>>> machines_;
};

enum class fleet_measure;

// The machine's history: its results in the index that started before entry (never entry's
// own file), against the score it measured in the measure the verdicts go by.
machine_history history_of(const fleet_entry& entry, double score, const history_index& index,
                           fleet_measure measure);

// "812 is 0.86 of its usual 945 (median of 6 earlier results, 2026-06-03 to 2026-11-04)"; the
// ratio with more decimals where two would round it across threshold (0: none).
std::string usual_in_words(double score, const machine_history& history, double threshold = 0.0);

// "-11 % over 6 months (-1.9 % a month)"; empty without a trend.
std::string trend_in_words(const machine_history& history);
