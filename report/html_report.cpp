// The HTML report: one self-contained page with an embedded style sheet, an information
// table, the overall score, four tiles and one kernel table per build variant.

#include "report/html_report.h"

#include "report/markup_text.h"
#include "report/printing_rules.h"

#include <cstdio>

namespace {

// Ends inside the open style element, so the style sheet has to be written next and body_start,
// which closes the element, after it.
const char* const page_head = "\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                              "<head>\n"
                              "\t<title>Morvanic benchmark results</title>\n"
                              "\t<style>\n";

// A selector and up to five declarations. Entries not given are null through aggregate
// initialization; .container uses all five, and a sixth would not compile until the bound is
// raised.
struct style_rule {
    const char* selector;
    const char* declarations[5]; // unused entries are null
};

// Written to the page in this order. The class names must match those in the markup fragments
// below.
const style_rule style_rules[] = {
    {"body",
     {"font-family: system-ui, -apple-system, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, "
      "\"Noto Sans\", \"Liberation Sans\", sans-serif, \"Apple Color Emoji\", \"Segoe UI "
      "Emoji\", \"Segoe UI Symbol\", \"Noto Color Emoji\""}},
    {".container",
     {"margin-left: auto;", "margin-right: auto;", "min-width: 30em;", "max-width: 50em;",
      "text-align: center;"}},
    {".thin_font", {"font-weight: 300;", "margin: auto;"}},
    {".white_on_blue", {"background-color: #1e90ff;", "color: #f0f8ff;"}},
    {"td", {"border: 1px solid #1e90ff;"}},
    {"h1", {"font-size: 5em;"}},
    {"h2", {"font-size: 3em;"}},
    {"h3", {"font-size: 1.8em;"}},
    {"h4", {"font-size: 1.2em;"}},
    {".row_spacer", {"border: none;", "height: 1.5em;"}},
    {"table",
     {"border-collapse: collapse;", "border-width: 0;", "width: 100%;", "text-align: left;"}},
    {"p", {"text-align: left;"}},
    {".logo", {"text-align: left;", "padding: 10px;"}},
    {".no_border", {"border: none;"}},
    {".sub_result_div", {"text-align: center;", "padding-bottom: 10px;"}},
};

// Closes the style sheet and the head, then opens the container and the information table. It
// stops inside the cell for the version, which is therefore the first value to write.
const char* const body_start = "\t</style>\n"
                               "</head>\n"
                               "<body>\n"
                               "<div class=\"container\">\n"
                               "\t<div class=\"logo white_on_blue\">\n"
                               "\t\t<h3 class=\"thin_font\">Morvanic benchmark</h3>\n"
                               "\t</div>\n"
                               "\t<table class=\"table_info\">\n"
                               "\t\t<thead></thead>\n"
                               "\t\t<tbody>\n"
                               "\t\t<tr>\n"
                               "\t\t\t<td>Version</td>\n"
                               "\t\t\t<td colspan=\"4\">";

// Each information row closes the cell of the row before it.
const char* const date_row =
    "</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td>Date</td>\n\t\t\t<td colspan=\"4\">";
const char* const compiler_row =
    "</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td>Compiler</td>\n\t\t\t<td colspan=\"4\">";
const char* const core_count_row =
    "</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td>Core count</td>\n\t\t\t<td colspan=\"4\">";
const char* const cpu_name_row =
    "</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td>CPU name</td>\n\t\t\t<td colspan=\"4\">";
const char* const comment_row =
    "</td>\n\t\t</tr>\n\t\t<tr>\n\t\t\t<td>Comment</td>\n\t\t\t<td colspan=\"4\">";
// Closes the comment's cell and the whole information table, and stops inside the heading that
// takes the overall score.
const char* const overall_start =
    "</td>\n\t\t</tr>\n\t\t</tbody>\n\t</table>\n\t<div>\n\t\t<h1 class=\"thin_font\">";

// The tiles: a two-by-two grid of single, multi, quad core and workstation scores.
const char* const first_tile_start =
    "\n\t\t</h1>\n\t\t<h3 class=\"thin_font\">Overall score</h3>\n\t</div>\n\t<br>\n\t<div>\n"
    "\t\t<table>\n\t\t\t<tr>\n\t\t\t\t<td class=\"no_border\">\n"
    "\t\t\t\t\t<div class=\"sub_result_div white_on_blue\">\n\t\t\t\t\t\t<h2 class=\"thin_font\">";
// Separates a tile's score from its ratio: it closes the h2 of the one and opens the h4 of the
// other.
const char* const tile_ratio_start = "</h2>\n\t\t\t\t\t\t<h4 class=\"thin_font\">";
// The single-core tile is the reference of the ratios, so its "-" is fixed text here. That is why
// this fragment begins by closing the h2, while the ends of the other tiles close the h4 opened by
// tile_ratio_start.
const char* const single_core_tile_end =
    "</h2>\n\t\t\t\t\t\t<h4 class=\"thin_font\">-</h4>\n"
    "\t\t\t\t\t\t<h3 class=\"thin_font\">Singlecore</h3>\n\t\t\t\t\t</div>\n\t\t\t\t</td>\n"
    "\t\t\t\t<td class=\"no_border\">\n"
    "\t\t\t\t\t<div class=\"sub_result_div white_on_blue\">\n\t\t\t\t\t\t<h2 class=\"thin_font\">";
// Ends the grid's first row and opens the second, up to the score of the quad-core tile.
const char* const multi_core_tile_end =
    "</h4>\n\t\t\t\t\t\t<h3 class=\"thin_font\">Multicore</h3>\n\t\t\t\t\t</div>\n"
    "\t\t\t\t</td>\n\t\t\t</tr>\n\t\t\t<tr>\n\t\t\t\t<td class=\"no_border\">\n"
    "\t\t\t\t\t<div class=\"sub_result_div white_on_blue\">\n\t\t\t\t\t\t<h2 class=\"thin_font\">";
// Stays in the second row: only the cell is closed before the last tile opens.
const char* const quad_core_tile_end =
    "</h4>\n\t\t\t\t\t\t<h3 class=\"thin_font\">Quadcore</h3>\n\t\t\t\t\t</div>\n"
    "\t\t\t\t</td>\n\t\t\t\t<td class=\"no_border\">\n"
    "\t\t\t\t\t<div class=\"sub_result_div white_on_blue\">\n\t\t\t\t\t\t<h2 class=\"thin_font\">";
// Closes the grid and opens the table of the non-optimized kernels. Its header row is left open
// after two cells, so that write_kernel_table can add one cell for each job.
const char* const workstation_tile_end =
    "</h4>\n\t\t\t\t\t\t<h3 class=\"thin_font\">Workstation</h3>\n\t\t\t\t\t</div>\n"
    "\t\t\t\t</td>\n\t\t\t</tr>\n\t\t</table>\n\t</div>\n\t<div>\n\t\t<table>\n"
    "\t\t\t<tr class=\"row_spacer\"></tr>\n\t\t\t<tr class=\"white_on_blue\">\n"
    "\t\t\t\t<td></td>\n\t\t\t\t<td><b>Non optimized</b></td>";

// Begins by closing the last statistics row and leaves its own row open for one empty cell per job
// column.
const char* const non_optimized_title_row =
    "\n\t\t\t</tr>\n\t\t\t<tr class=\"white_on_blue\">\n\t\t\t\t<td>#</td>\n"
    "\t\t\t\t<td>Kernel name</td>";
// The optimized table's title row is preceded by one empty line more.
const char* const optimized_title_row =
    "\n\t\t\t</tr>\n\n\t\t\t<tr class=\"white_on_blue\">\n\t\t\t\t<td>#</td>\n"
    "\t\t\t\t<td>Kernel name</td>";

// Closes the non-optimized table, whose last row is already closed, and opens the paragraph for
// the optimized score.
const char* const optimized_score_start = "\n\t\t</table>\n\t\t<p>\n\t\t\tOptimized score - ";
// Like the end of the tiles, leaves the header row open after two cells for the job names.
const char* const optimized_table_start =
    "\n\t\t</p>\n\t\t<table>\n\t\t\t<tr class=\"white_on_blue\">\n\t\t\t\t<td></td>\n"
    "\t\t\t\t<td><b>Optimized</b></td>";
const char* const page_end = "\n\t\t</table>\n\t</div>\n</div>\n</body>\n</html>";

// Writes the text as it is, with no format string involved, so a percent sign in it has no effect.
void put(std::FILE* out, const char* text) {
    std::fputs(text, out);
}

// The number of decimals depends on the value itself, so cells of one column may differ in it.
void put_number(std::FILE* out, double value) {
    std::fprintf(out, "%.*f", score_precision(value), value);
}

// Texts from outside the program (the user's comment, the processor's brand string, build
// texts) are escaped so that they cannot add markup or script to the page, and shown through
// the visible-text rule, so that no control character or broken UTF-8 reaches the page raw.
void put_escaped(std::FILE* out, const char* text) {
    put(out, markup_text(text).c_str());
}

// Puts an empty line between rules but none before the first: a rule ends its own line, and the
// newline added ahead of each later rule makes the gap.
void write_style_sheet(std::FILE* out) {
    bool first = true;
    for (const style_rule& rule : style_rules) {
        if (!first) {
            put(out, "\n");
        }
        first = false;
        std::fprintf(out, "        %s {\n", rule.selector);
        for (const char* declaration : rule.declarations) {
            if (declaration != nullptr) {
                std::fprintf(out, "            %s\n", declaration);
            }
        }
        put(out, "        }\n");
    }
}

// Fills the cell that body_start left open, then alternates row fragments and values. Each
// fragment closes the cell before it, so a value moved without its fragment would land under the
// wrong label. The comment's cell stays open for overall_start. The texts pass through
// put_escaped; the core count is an integer and needs no escaping.
void write_information(std::FILE* out, const run_record& record) {
    put_escaped(out, record.program.version.c_str());
    put(out, date_row);
    put_escaped(out, record.median().date.c_str());
    put(out, compiler_row);
    put_escaped(out, record.program.compiler.c_str());
    put(out, core_count_row);
    std::fprintf(out, "%i", record.used.core_count);
    put(out, cpu_name_row);
    put_escaped(out, record.machine.cpu.c_str());
    put(out, comment_row);
    put_escaped(out, record.used.comment.c_str());
}

// A block that no job filled shows as N/A, so that it cannot be mistaken for a measured score of
// 0.
void put_tile_value(std::FILE* out, const result_block& block) {
    if (block.valid) {
        put_number(out, block.score);
    } else {
        put(out, "N/A");
    }
}

// Relies on the ratio that is set in snapshots only, so the block must come from a repetition's
// snapshot. A ratio of 3.96 prints as "4.0 x ratio".
void put_tile_ratio(std::FILE* out, const result_block& block) {
    if (block.valid) {
        std::fprintf(out, "%.1f x ratio", block.ratio);
    } else {
        put(out, " -");
    }
}

// Writes the four tiles in the fixed order of the grid. A tile is kept even when its job did not
// run, because the end fragment of each one also opens the next.
void write_tiles(std::FILE* out, const variant_results& non_optimized) {
    const result_block* blocks = non_optimized.blocks;
    put(out, first_tile_start);
    put_tile_value(out, blocks[JOB_SINGLE_CORE]);
    put(out, single_core_tile_end);

    struct tile {
        int job;
        const char* end;
    };
    // Pairs each job with the fragment that follows its ratio; the order must be that of the
    // fragments, as the multi-core end also starts the grid's second row.
    const tile ratio_tiles[] = {{JOB_MULTI_CORE, multi_core_tile_end},
                                {JOB_QUAD_CORE, quad_core_tile_end},
                                {JOB_WORKSTATION, workstation_tile_end}};
    for (const tile& t : ratio_tiles) {
        put_tile_value(out, blocks[t.job]);
        put(out, tile_ratio_start);
        put_tile_ratio(out, blocks[t.job]);
        put(out, t.end);
    }
}

// Header cells, statistics, column titles and kernel rows of one variant; the blocks that
// no job filled have no column.
void write_kernel_table(std::FILE* out, const variant_results& variant, const char* title_row) {
    const result_block* blocks = variant.blocks;

    // Continues the header row that the caller's last fragment left open. Every loop over the jobs
    // in this function tests the same valid flag, which keeps the columns aligned: with two valid
    // blocks, each row has its two leading cells and then two more.
    for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
        if (blocks[job].valid) {
            std::fprintf(out, "\n\t\t\t\t<td>%s</td>", job_type_names[job]);
        }
    }
    // Each statistics row first closes the row before it, the header row in the first round, and
    // leaves itself open. The last one is closed by title_row.
    for (const statistic_row& row : statistic_rows) {
        std::fprintf(out, "\n\t\t\t</tr>\n\t\t\t<tr>\n\t\t\t\t<td></td>\n\t\t\t\t<td>%s</td>",
                     row.label);
        for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
            if (blocks[job].valid) {
                put(out, "\n\t\t\t\t<td>");
                // The row holds a pointer to a member of result_block, so one loop serves every
                // statistic.
                put_number(out, blocks[job].*row.value);
                put(out, "</td>");
            }
        }
    }
    put(out, title_row);
    // The title row has no text above the rate columns, but still needs their cells to fill the
    // full width.
    for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
        if (blocks[job].valid) {
            put(out, "\n\t\t\t\t<td></td>");
        }
    }
    put(out, "\n\t\t\t</tr>");
    // From here on a row opens and closes itself, so the fragment after the table can close the
    // table directly. Kernel names go into the page unescaped, so a name added with "<" or "&"
    // would act as markup.
    for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
        std::fprintf(out, "\n\t\t\t<tr>\n\t\t\t\t<td>%i.</td>\n\t\t\t\t<td>%s</td>", kernel + 1,
                     kernel_names[kernel]);
        for (int job = 0; job < JOB_TYPE_COUNT; ++job) {
            if (blocks[job].valid) {
                put(out, "\n\t\t\t\t<td>");
                put_number(out, blocks[job].rates[kernel]);
                put(out, "</td>");
            }
        }
        put(out, "\n\t\t\t</tr>");
    }
}

void write_optimized_score(std::FILE* out, const repetition_record& median) {
    const double overall = median.variants[VARIANT_NON_OPTIMIZED].score;
    const double optimized = median.variants[VARIANT_OPTIMIZED].score;
    // A score of exactly 0 stands for no optimized result.
    if (optimized == 0.0) {
        put(out, "N/A");
    } else {
        put_number(out, optimized);
    }
    // Both scores must be non-zero, which also rules out a division by zero. With 2000 overall and
    // 3000 optimized, the line reads "(1.5 x optimized ratio)".
    if (optimized != 0.0 && overall != 0.0) {
        std::fprintf(out, "\n\t\t\t(%.1f x optimized ratio)", optimized / overall);
    }
}

} // namespace

// Alternates fixed fragments and values in page order. Most fragments close elements that an
// earlier one opened, so the calls cannot be reordered, left out or repeated on their own without
// breaking the nesting. All figures come from the median repetition.
void write_html(const run_record& record, std::FILE* out) {
    const repetition_record& median = record.median();
    const variant_results& non_optimized = median.variants[VARIANT_NON_OPTIMIZED];

    put(out, page_head);
    write_style_sheet(out);
    put(out, body_start);
    write_information(out, record);
    put(out, overall_start);
    put_number(out, non_optimized.score);
    write_tiles(out, non_optimized);
    write_kernel_table(out, non_optimized, non_optimized_title_row);
    put(out, optimized_score_start);
    write_optimized_score(out, median);
    put(out, optimized_table_start);
    write_kernel_table(out, median.variants[VARIANT_OPTIMIZED], optimized_title_row);
    put(out, page_end);
}

// Text mode: the platform decides the line ends (CR LF on Windows).
const record_writer html_report_writer{output_mode::text, write_html};

// Joins the parts: the record behind the object, the writer above and the file name go to
// write_record_file, whose status is returned unchanged.
benchmark_status report_write_html(benchmark* object, const char* file_name) {
    return write_record_file(file_name, html_report_writer, record_object(object));
}
