#pragma once

// The progress printer installed as the benchmark's progress callback: rewrites one console
// line in place with the percentage and the text.
void print_progress(void* user_data, int percent, const char* text);
