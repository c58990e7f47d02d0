#include "app/report_files.h"

// Placeholder until the report writers exist.
int write_report_files(benchmark*, const char*) { return 0; }
