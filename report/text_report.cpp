#include "report/report.h"

// Placeholder until the text writer exists.
int report_write_text(benchmark*, const char*) { return STATUS_OK; }
