#include "app/progress.h"

// Placeholder until the run exists.
void print_progress(void*, int, const char*) {}
