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

// Which repetition of a run with --repeat is running: index from 0, count of them.
struct repetition_progress {
    int index = 0;
    int count = 1;
};

// The progress callback of a repetition: user_data is its repetition_progress. The line
// says "Repetition i/n | " before the engine's text, and the percentage covers all
// repetitions.
void print_repetition_progress(void* user_data, int percent, const char* text);
