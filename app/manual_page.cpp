#include "app/manual_page.h"

#include "app/option_table.h"

#include <string_view>

namespace {

// Text for a roff text line: backslashes and hyphens as the escapes that print them (a plain
// "-" may become a hyphen that copy and paste get wrong in option names).
std::string roff(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A help text as a sentence of the page: a capital first letter, a full stop, and "<file>" as
// an italic placeholder.
std::string sentence(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '<') {
            result += "\\fI";
        } else if (c == '>') {
            result += "\\fR";
        } else if (c == '\\' || c == '-') {
            result += roff(std::string_view(&c, 1));
        } else {
            result += result.empty() && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return result + ".";
}

// An option's name in bold and its values: "<file>" as an italic placeholder, choices and
// other literal words in bold.
std::string option_tag(const option_row& row) {
    std::string tag = "\\fB" + roff(row.name) + "\\fR";
    const std::string values = help_values(row);
    if (values.empty()) {
        return tag;
    }
    tag += " ";
    bool placeholder = false;
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) {
            tag += (placeholder ? "\\fI" : "\\fB") + roff(word) + "\\fR";
            word.clear();
        }
    };
    for (const char c : values) {
        if (c == '<' || c == '>') {
            flush();
            placeholder = c == '<';
        } else if (c == '|' || c == ' ' || c == '.') {
            flush();
            tag += c;
        } else {
            word += c;
        }
    }
    flush();
    return tag;
}

// "[\fB\-o\fR \fIfile\fR]": an optional option in a synopsis.
std::string synopsis_item(const option_row& row) {
    std::string item = "[";
    return item.append(option_tag(row)).append("]\n");
}

std::string synopsis() {
    std::string text = ".SH SYNOPSIS\n";
    // A run: every option of the running and results files groups.
    text += ".B morvanic\\-benchmark\n";
    for (const option_row& row : option_rows) {
        if (row.help.group == option_group::running ||
            row.help.group == option_group::results_files) {
            text += synopsis_item(row);
        }
    }
    for (const option_row& row : option_rows) {
        if (row.help.group == option_group::comparing) {
            text += ".br\n.B morvanic\\-benchmark\n" + option_tag(row) + "\n";
        }
    }
    // The fleet report: --report, the report name and the options that need --report.
    const option_row* report = find_option_row("--report");
    const option_row* name = find_option_row("-o");
    if (report != nullptr && name != nullptr) {
        text +=
            ".br\n.B morvanic\\-benchmark\n" + option_tag(*report) + "\n" + synopsis_item(*name);
        for (const option_row& row : option_rows) {
            if (row.only_with != nullptr && std::string_view(row.only_with) == report->name) {
                text += synopsis_item(row);
            }
        }
    }
    for (const option_row& row : option_rows) {
        if (row.help.group == option_group::other) {
            text += ".br\n.B morvanic\\-benchmark\n" + option_tag(row) + "\n";
        }
    }
    return text;
}

std::string options_section() {
    std::string text = ".SH OPTIONS\n"
                       "Options are whole arguments; a later one overrides an earlier one. The "
                       "first argument that is not an option ends the options: it and the rest "
                       "are ignored, and a warning on standard error names them.\n";
    for (const option_group group :
         {option_group::running, option_group::results_files, option_group::comparing,
          option_group::fleet_report, option_group::other}) {
        text += ".SS " + std::string(option_group_title(group)) + "\n";
        for (const option_row& row : option_rows) {
            if (row.help.group != group) {
                continue;
            }
            text += ".TP\n" + option_tag(row) + "\n" + sentence(row.help.text);
            if (row.help.default_value != nullptr) {
                text += " Default: " + roff(row.help.default_value) + ".";
            }
            text += "\n";
        }
    }
    return text;
}

constexpr const char* DESCRIPTION = R"(.SH DESCRIPTION
.B morvanic\-benchmark
measures how fast the machine runs the 24 Livermore loops, in MFLOPS, single\-threaded and with
many threads at once, in two compiled instances of one kernel source: one optimized by the
compiler, one not.
It turns the rates into geometric\-mean scores, prints a summary and writes an HTML page and a
plain\-text report.
The optimized instance exists once per instruction\-set level, and a run uses the highest one
the processor and its operating system can run.
.PP
A run is a plan of jobs.
The Full plan (the default) runs, for the non\-optimized and then the optimized build, a
single\-core job, a quad\-core job (with more than four cores) and a multi\-core job with
.B \-j
threads; workstation mode
.RB ( \-w )
adds a job with eight times the time per kernel;
.B \-t
alone runs one Manual job.
A default run takes a few minutes; the summary's overall result is the non\-optimized score.
.PP
With
.BR \-\-compare ,
it compares two results files; with
.BR \-\-report ,
it draws one report of the results files of many machines, with a verdict for each.
Neither runs the benchmark.
.PP
.B \-h
prints the original usage text on standard output, which lists five options, and every other
option on standard error.
)";

constexpr const char* FILES = R"(.SH FILES
.TP
.IR name .html\ and\  name .txt
The reports of a run, named by
.B \-o
(default
.IR morvanic\-benchmark\-report ),
or of the fleet report (default
.IR morvanic\-fleet\-report ).
Both are replaced together, each in one step, only when both are complete.
.TP
.I morvanic\-benchmark.lock
An empty lock file in the reports' directory, held while the reports are replaced, so that
runs writing the same names at once leave both files of one run.
It stays; removing it while no run writes there is harmless.
.TP
.I morvanic\-benchmark\-process\-n.tmp
A report or results file being written.
A killed run may leave one behind; it is never taken for a report.
.TP
.I file
The results file of
.BR \-\-export\-json :
the run as a JSON document (settings, machine, every job's rates and the scores), which
.B \-\-compare
and
.B \-\-report
read.
.TP
.IR dir / host \- yyyymmdd T hhmmss Z\- process .json
The results file that
.B \-\-results\-dir
writes, under a name no other run takes; the last line of standard output names it.
.TP
.I verdicts
The fleet report's verdict file
.RB ( \-\-verdict ),
every machine's verdict as JSON.
.TP
.I /usr/share/doc/morvanic\-benchmark/
README.md, every option and file in full, and results\-json.md, the keys of the results file.
)";

constexpr const char* EXIT_STATUS = R"(.SH EXIT STATUS
.TP
.B 0
The run completed and its reports were written (also when it warned about its figures); or
the usage text, the version, a comparison or a fleet report was printed, and with
.B \-\-fail\-below
every machine passed.
.TP
.B 1
A report or results file could not be written (checked before the first job, and again after
the run), the two builds computed different values, the run failed, memory ran out, standard
output could not be written, or a fleet report's machine failed its verdict.
.TP
.B 2
A value was missing or out of range, two outputs were one file, an option of a run came with
.BR \-\-report ,
or a file to compare or report could not be used.
Nothing ran.
)";

constexpr const char* ENVIRONMENT = R"(.SH ENVIRONMENT
.TP
.B SLURM_JOB_ID
When the program runs as a task of a Slurm job, the results file records the job
.RB ( SLURM_JOB_ID ,
.BR SLURM_ARRAY_JOB_ID ,
.BR SLURM_ARRAY_TASK_ID ),
the node
.RB ( SLURMD_NODENAME ),
the task
.RB ( SLURM_PROCID ),
its processors
.RB ( SLURM_CPUS_ON_NODE )
and the partition
.RB ( SLURM_JOB_PARTITION );
the fleet report names and groups machines by them.
No other variable changes what the program does.
)";

constexpr const char* EXAMPLES = R"(.SH EXAMPLES
A short run with scores, at 0.1 s per kernel, its reports named after the machine:
.PP
.RS 4
.EX
morvanic\-benchmark \-t 0.1 \-\-mode full \-o node17
.EE
.RE
.PP
Two runs kept as results files, then compared:
.PP
.RS 4
.EX
morvanic\-benchmark \-\-export\-json before.json
morvanic\-benchmark \-\-export\-json after.json
morvanic\-benchmark \-\-compare before.json after.json
.EE
.RE
.PP
A fleet report of every results file in a shared directory, failing (exit status 1) when a
machine scores below 90 % of its group's median:
.PP
.RS 4
.EX
morvanic\-benchmark \-\-report results/ \-o fleet \-\-fail\-below 0.9 \-\-verdict verdicts.json
.EE
.RE
)";

constexpr const char* SEE_ALSO = R"(.SH SEE ALSO
.BR sbatch (1),
.BR ansible\-playbook (1)
)";

// Source lines of at most this many bytes, as man page sources keep them.
constexpr std::size_t MAX_SOURCE_LINE = 80;

// The page with every long text line broken at spaces: in filled text a line end is a space.
// Requests and the lines of examples (.EX to .EE, not filled) stay as they are.
std::string wrapped(const std::string& page) {
    std::string result;
    bool filled = true;
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t end = page.find('\n', start);
        std::string line = page.substr(start, end - start);
        start = end == std::string::npos ? page.size() : end + 1;
        if (line == ".EX" || line == ".EE") {
            filled = line == ".EE";
        }
        while (filled && line.size() > MAX_SOURCE_LINE && line[0] != '.') {
            // The last space that fits, and not an escaped one ("\ ").
            std::size_t space = line.rfind(' ', MAX_SOURCE_LINE);
            while (space != std::string::npos && space > 0 && line[space - 1] == '\\') {
                space = space > 1 ? line.rfind(' ', space - 2) : std::string::npos;
            }
            if (space == std::string::npos || space == 0) {
                break;
            }
            result += line.substr(0, space) + "\n";
            line = line.substr(space + 1);
            // A line starting with "." or "'" would be a request.
            if (line[0] == '.' || line[0] == '\'') {
                line.insert(0, "\\&");
            }
        }
        result += line + "\n";
    }
    return result;
}

} // namespace

std::string manual_page(const std::string& version, const std::string& date) {
    std::string page = ".\\\" Made by the build from the program's option table; do not edit.\n";
    page += ".TH MORVANIC\\-BENCHMARK 1 " + date + " \"morvanic\\-benchmark " + roff(version) +
            "\" \"User Commands\"\n";
    page += ".SH NAME\nmorvanic\\-benchmark \\- processor benchmark of the 24 Livermore loops\n";
    page += synopsis();
    page += DESCRIPTION;
    page += options_section();
    page += FILES;
    page += EXIT_STATUS;
    page += ENVIRONMENT;
    page += EXAMPLES;
    page += SEE_ALSO;
    return wrapped(page);
}
