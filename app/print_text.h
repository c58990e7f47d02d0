#pragma once
// printf-style output of lines that may carry any UTF-8 text the user typed (report names,
// option values). A Windows console gets them through its own Unicode interface, as the C
// library would garble them; everywhere else they are written to the stream unchanged.

#include <cstdio>

// Like std::fprintf. A failure on standard output is noted (see standard_output.h).
void print_text(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
