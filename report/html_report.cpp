#include "report/report.h"

// Placeholder until the HTML writer exists.
int report_write_html(benchmark*, const char*) { return STATUS_OK; }
