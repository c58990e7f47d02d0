#pragma once
// What this processor can run, the same questions for every architecture: the instruction-set
// levels the optimized kernels are built for, which of them this processor and its operating
// system can run, and the processor's own name. Each architecture answers them in a file set
// of its own (platform/<architecture>_*.cpp, which implements the detail functions below);
// nothing outside platform/ knows which one is built.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An instruction-set level of this build's architecture, as its place in the list of levels:
// 0 is the baseline that every processor of the architecture runs, and each level includes
// every level below it.
using isa_level = int;

// The architecture the program was built for, as the levels name it ("x86-64").
const char* architecture_name();

// The levels this build has, at least the baseline.
int isa_level_count();
// The name of a level from 0 to isa_level_count() - 1 ("x86-64-v3").
const char* isa_level_name(isa_level level);
// The level with exactly this name; none for any other text.
std::optional<isa_level> isa_level_from_name(std::string_view name);
// Whether this processor and its operating system can run code of the level: the processor
// has its instructions and the system saves its registers on every thread switch.
bool isa_level_runs_here(isa_level level);
// The highest level that runs here (the baseline at least).
isa_level highest_runnable_isa_level();

// The name the processor gives itself (the brand string on x86-64), without leading blanks;
// empty when it gives none.
std::string processor_name();

namespace detail {
// One architecture's answers, from its own file set. The levels' names, lowest first; the
// highest level this processor and system run, found anew on every call; the processor's name.
const char* architecture_name();
const char* const* isa_level_names(int* count);
isa_level detect_highest_isa_level();
std::string read_processor_name();
} // namespace detail

} // namespace platform
