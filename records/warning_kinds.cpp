/*
 * Maps warning kinds to their stored names and back, and finds a kind from a warning's wording.
 * Both lookups scan a small table in order and fall back to WARNING_OTHER, so neither reports a
 * failure.
 */
#include "records/warning_kinds.h"

#include <utility>

const char* const warning_kind_names[WARNING_KIND_COUNT] = {
    "contention", "speed change", "short time", "rate not finite", "other"};

warning_kind warning_kind_named(const std::string& name) {
    for (int kind = 0; kind < WARNING_KIND_COUNT; ++kind) {
        if (name == warning_kind_names[kind]) {
            return static_cast<warning_kind>(kind);
        }
    }
    return WARNING_OTHER;
}

warning_kind warning_kind_of_text(const std::string& text) {
    const std::pair<const char*, warning_kind> wordings[] = {
        {" held the processor", WARNING_CONTENTION},
        {"the processor's speed changed by ", WARNING_SPEED_CHANGE},
        {" steps of the suite's clock ", WARNING_SHORT_TIME},
        {" is not finite and positive", WARNING_RATE_NOT_FINITE},
    };
    // The first wording found wins, wherever it stands in the text, so the table's order decides
    // for a text that holds two.
    for (const auto& [words, kind] : wordings) {
        if (text.find(words) != std::string::npos) {
            return kind;
        }
    }
    return WARNING_OTHER;
}
