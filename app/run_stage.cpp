#include "app/run_stage.h"

// Placeholder until the run exists: the program ends after the echo.
int run_benchmark_and_print_summary(benchmark*) { return 0; }
