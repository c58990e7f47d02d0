// The text report: identification, overall result, one line per job type, then a table of
// statistics and kernel rates per build variant. Binary mode with explicit CR LF, so the file
// is the same on every platform.

#include "report/text_report.h"

#include "report/markup_text.h"
#include "report/printing_rules.h"

#include <cstdio>

namespace {

constexpr int first_column_width = 14;
constexpr int job_column_width = 12;
constexpr int job_label_width = 18;

void write_head(std::FILE* out, const run_record& record) {
    const double overall = record.median().variants[VARIANT_NON_OPTIMIZED].score;
    std::fputs("Morvanic benchmark report\r\n", out);
    std::fputs("\r\n", out);
    std::fprintf(out, "Version            - %s\r\n", record.program.version.c_str());
    std::fprintf(out, "Date               - %s\r\n", record.median().date.c_str());
    std::fprintf(out, "Compiler           - %s\r\n", record.program.compiler.c_str());
    std::fprintf(out, "Core count         - %u\r\n", static_cast<unsigned>(record.used.core_count));
    // Texts from outside the program, through the visible-text rule.
    std::fprintf(out, "CPU name           - %s\r\n", shown_text(record.machine.cpu).c_str());
    std::fprintf(out, "Comment            - %s\r\n", shown_text(record.used.comment).c_str());
    std::fputs("\r\n", out);
    std::fprintf(out, "OVERALL RESULT     - %.*f\r\n", score_precision(overall), overall);
    std::fputs("\r\n", out);
}

void put_value_cell(std::FILE* out, double value) {
    std::fprintf(out, "%*.*f |", job_column_width, score_precision(value), value);
}

void write_variant_table(std::FILE* out, build_variant variant, const variant_results& results,
                         int separator_columns) {
    const result_block* blocks = results.blocks;

    report_write_separator(out, separator_columns);
    std::fprintf(out, "| %-*s|", first_column_width, build_variant_names[variant]);
    for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
        if (blocks[job].valid) {
            std::fprintf(out, "%*s |", job_column_width, job_type_names[job]);
        }
    }
    std::fputs("\r\n", out);
    report_write_separator(out, separator_columns);

    for (const statistic_row& row : statistic_rows) {
        std::fprintf(out, "| %-*s|", first_column_width, row.label);
        for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
            if (blocks[job].valid) {
                put_value_cell(out, blocks[job].*row.value);
            }
        }
        std::fputs("\r\n", out);
    }
    report_write_separator(out, separator_columns);

    for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
        std::fprintf(out, "| %-*i|", first_column_width, kernel + 1);
        for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
            if (blocks[job].valid) {
                put_value_cell(out, blocks[job].rates[kernel]);
            }
        }
        std::fputs("\r\n", out);
    }
    report_write_separator(out, separator_columns);
}

} // namespace

void report_write_separator(std::FILE* out, int columns) {
    std::fputs("+", out);
    for (int i = 0; i < 15; ++i) {
        std::fputs("-", out);
    }
    for (int column = 0; column < columns; ++column) {
        std::fputs("+", out);
        for (int i = 0; i < 13; ++i) {
            std::fputs("-", out);
        }
    }
    std::fputs("+\r\n", out);
}

void write_text(const run_record& record, std::FILE* out) {
    const variant_results* variants = record.median().variants;
    const double overall = variants[VARIANT_NON_OPTIMIZED].score;
    const double optimized = variants[VARIANT_OPTIMIZED].score;

    write_head(out, record);
    // Every job with a line has a column in both tables.
    const int columns =
        print_job_lines(out, variants[VARIANT_NON_OPTIMIZED], job_label_width, "\r\n");
    std::fputs("\r\n", out);

    write_variant_table(out, VARIANT_NON_OPTIMIZED, variants[VARIANT_NON_OPTIMIZED], columns);
    // Without an overall result the ratio is the quotient by zero (NaN or infinity), printed
    // as the C library prints it.
    std::fputs("\r\n", out);
    std::fprintf(out, "Optimized score - %.*f (optimized ratio x%.1f)\r\n",
                 score_precision(optimized), optimized, optimized / overall);
    std::fputs("\r\n", out);
    write_variant_table(out, VARIANT_OPTIMIZED, variants[VARIANT_OPTIMIZED], columns);
}

// Binary mode: the report writes its own CR LF line ends.
const record_writer text_report_writer{output_mode::binary, write_text};

benchmark_status report_write_text(benchmark* object, const char* file_name) {
    return write_record_file(file_name, text_report_writer, record_object(object));
}
