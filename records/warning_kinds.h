#pragma once
// What a warning about a run's figures is about. A run records the kind beside each warning's
// text, so that whatever sorts warnings (the fleet report) goes by the kind, never by words.

#include <string>

enum warning_kind {
    // other programs or the hypervisor held the processors, or a kernel could not be timed
    // cleanly because of them
    WARNING_CONTENTION = 0,
    WARNING_SPEED_CHANGE = 1,    // the processor's speed changed during a job
    WARNING_SHORT_TIME = 2,      // the time per kernel is too short for the suite's clock
    WARNING_RATE_NOT_FINITE = 3, // a kernel could not be timed
    WARNING_OTHER = 4,           // a kind this program does not know (from a later version)
};
constexpr int WARNING_KIND_COUNT = 5;

// Names as results files spell them, indexed by warning_kind.
extern const char* const warning_kind_names[WARNING_KIND_COUNT];

// The kind named, WARNING_OTHER for a name this program does not know.
warning_kind warning_kind_named(const std::string& name);

// The kind of a warning from its text, for files written before kinds were recorded: the
// words version 3.0.0 used for each kind, WARNING_OTHER for anything else.
warning_kind warning_kind_of_text(const std::string& text);
