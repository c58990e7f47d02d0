#pragma once

#include <cstdio>

// The progress printer installed as the benchmark's progress callback: rewrites one console
// line in place with the percentage and the text.
void print_progress(void* user_data, int percent, const char* text);

// What an in-place progress line remembers between calls: how many characters the previous
// line wrote, so that the next call can blank exactly that many.
struct progress_printer {
    int last_length = 0;
};

// Blanks the previous line of this printer, writes "[ pp%] - text" over it and flushes.
void print_progress_to(std::FILE* out, progress_printer& printer, int percent, const char* text);
