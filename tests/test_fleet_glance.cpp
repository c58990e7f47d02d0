// The fleet report read at a glance: axes that stay round and bounded whatever the data, text
// columns by display width with one long text cut, what needs attention before any chart,
// the machine order, numbers beside the marks, slow and fast outliers apart, shared facts
// stated once and the conditions that explain a machine's score.

#include "app/fleet_report_command.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_reading.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_wording.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"
#include "records/warning_kinds.h"
#include "report_snapshots.h"
#include "scratch_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace report_test;

namespace {

// NaN has two uses below: in the axis cases a NaN lowest value marks a linear axis, and as a score
// it stands for a machine without one. NaN is unequal even to itself, so the code asks std::isnan
// and never compares with it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double smallest_subnormal = std::numeric_limits<double>::denorm_min();
constexpr double largest = std::numeric_limits<double>::max();

const std::filesystem::path fleet_data = std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR);

// Builds an entry in memory without reading a file. Two machines made here differ only in label,
// file name and numbers derived from the score, so they share every other fact until a test
// changes one. A NaN score makes the optimized score and every rate NaN as well.
fleet_entry machine(const std::string& label, double overall) {
    fleet_entry entry;
    entry.label = label;
    entry.file_name = label + ".json";
    entry.overall.value = overall;
    entry.optimized.value = 2.0 * overall;
    fleet_job job;
    job.type = "Single core";
    job.build_variant = "Optimized";
    // Rates keep the same proportions on every machine: a score of 60 gives 60, 120, 180 and so
    // on. A machine that is slow overall is therefore slow by the same ratio in each kernel, and
    // kernel 0 has exactly the overall score as its rate.
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        job.rates[k] = overall * (k + 1);
    }
    entry.jobs.push_back(job);
    entry.processor = "Example CPU";
    entry.program_version = "3.0.0";
    entry.threads = 2;
    entry.logical_processors = 8;
    return entry;
}

// Reads four reference files in a fixed order. A file that can't be read fails the calling test
// with the reader's reason, but the remaining entries are still returned, so a caller may get
// fewer than four.
std::vector<fleet_entry> hand_made_fleet() {
    std::vector<fleet_entry> entries;
    for (const char* name : {"alpha.json", "node-2.json", "node-3.json", "slow.json"}) {
        std::string reason;
        auto entry = read_fleet_entry((fleet_data / "fleet" / name).string(), &reason);
        // This has to be EXPECT and not ASSERT: a fatal assertion returns without a value, which
        // does not compile in a function that returns a vector.
        EXPECT_TRUE(entry) << name << ": " << reason;
        if (entry) {
            entries.push_back(*entry);
        }
    }
    return entries;
}

// Splits at newlines and drops them. A newline at the very end of the text adds no empty last
// line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Divides the value by the power of ten at or below it and looks at the digit left: 50 gives 50 /
// 10 = 5 and passes, 30 gives 3 and does not. The tolerance absorbs the rounding of powers such as
// 0.1. The value must be above zero, as the logarithm has no finite result otherwise.
bool one_two_five(double value) {
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    const double digit = value / power;
    return std::fabs(digit - std::round(digit)) < 1e-6 &&
           (std::round(digit) == 1.0 || std::round(digit) == 2.0 || std::round(digit) == 5.0);
}

// Round ticks: each 1, 2 or 5 times a power of ten, or all whole multiples of one such step.
bool round_ticks(const std::vector<double>& ticks) {
    // The first accepted form, such as 20, 50, 100, 200, 500, 1000, where the gaps differ. Zero is
    // tested first because one_two_five cannot take it.
    if (std::all_of(ticks.begin(), ticks.end(),
                    [](double t) { return t == 0.0 || one_two_five(t); })) {
        return true;
    }
    // The second accepted form: 0, 50, 100, 150 fails above because of 150, but its step is 50 and
    // its ticks are 1, 2 and 3 steps. The first tick needs no check of its own, being one step
    // below the second. From here on at least three ticks are needed, which the caller asserts
    // beforehand.
    const double step = ticks[1] - ticks[0];
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double multiple = ticks[i] / step;
        // The allowed error grows with the multiple, since the rounding error of a tick grows with
        // its size.
        if (std::fabs(multiple - std::round(multiple)) > 1e-6 * multiple) {
            return false;
        }
    }
    return one_two_five(step) || one_two_five(ticks[2] - ticks[1]);
}

} // namespace

TEST(ChartAxis, EveryAxisHasFiniteRoundBoundedTicksWhateverTheData) {
    struct axis_case {
        const char* name;
        double lowest; // NaN for a linear axis from 0
        double highest;
    };
    // Besides ordinary ranges, the cases cover what breaks a simple axis: no range at all (one
    // value, zero, NaN), limits in the wrong order, and ranges whose width or ratio leaves what a
    // double can hold, such as the smallest subnormal up to the largest double.
    const axis_case cases[] = {
        {"linear: ordinary", NaN, 123.4},
        {"linear: zero", NaN, 0.0},
        {"linear: NaN", NaN, NaN},
        {"linear: infinite", NaN, infinity},
        {"linear: subnormal", NaN, smallest_subnormal},
        {"linear: 1e308", NaN, 1e308},
        {"linear: the largest double", NaN, largest},
        {"linear: a round top", NaN, 100.0},
        {"log: ratios", 0.37, 1.0},
        {"log: one value", 5.0, 5.0},
        {"log: all at 1", 1.0, 1.0},
        {"log: zero and NaN", 0.0, NaN},
        {"log: nothing", NaN, NaN},
        {"log: subnormals", smallest_subnormal, 1.5e-323},
        {"log: subnormal to the largest", smallest_subnormal, largest},
        {"log: the largest alone", largest, largest},
        {"log: upside down", 1000.0, 10.0},
        {"log: three decades", 7.0, 4000.0},
        {"log: a decade and a half", 30.0, 900.0},
        {"log: within ten per cent", 100.0, 109.0},
        {"log: just under a decade", 1.0, 9.9},
    };
    for (const axis_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start of the case's name matters here: "log: nothing" has NaN as its lowest value,
        // just like the linear cases, and only its name sends it to the logarithmic axis. A new
        // case without a lowest value must be named accordingly.
        const bool logarithmic = !std::isnan(c.lowest) || std::string(c.name).starts_with("log");
        const chart_axis axis = logarithmic ? logarithmic_axis(c.lowest, c.highest, 1e-300, 1e300)
                                            : linear_axis(c.highest, 5);
        // Fatal, because the checks below read the front and back ticks and round_ticks reads the
        // first three by index.
        ASSERT_GE(axis.ticks.size(), 4u);
        ASSERT_LE(axis.ticks.size(), MOST_AXIS_TICKS);
        EXPECT_EQ(axis.low, axis.ticks.front());
        EXPECT_EQ(axis.high, axis.ticks.back());
        EXPECT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
        EXPECT_LT(axis.low, axis.high);
        if (logarithmic) {
            EXPECT_GT(axis.low, 0.0);
        } else {
            EXPECT_EQ(axis.low, 0.0);
        }
        EXPECT_TRUE(round_ticks(axis.ticks)) << ::testing::PrintToString(axis.ticks);
        for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
            if (i > 0) {
                // Growing ticks are not enough: two neighbours may differ as numbers and still
                // print the same label, which would leave the reader with a repeated number on the
                // axis.
                EXPECT_LT(axis.ticks[i - 1], axis.ticks[i]);
                EXPECT_NE(tick_label(axis.ticks[i - 1]), tick_label(axis.ticks[i]));
            }
        }
        // The data lies on the axis whenever it is a value the axis can hold.
        if (std::isfinite(c.highest) && c.highest >= 1e-300 && c.highest <= 1e300) {
            // The condition leaves out highest values such as 1e308 or a subnormal, for which the
            // axis need only stay finite, round and bounded.
            EXPECT_GE(axis.high, c.highest);
        }
        // Maps the axis to pixels 10 to 110. Whatever value is drawn, even one with no place on
        // the axis, must land inside that span. A NaN pixel fails as well, since both comparisons
        // with it are false.
        const chart_scale scale(axis, 10.0, 110.0);
        for (double value : {NaN, 0.0, -1.0, infinity, smallest_subnormal, largest}) {
            const double pixel = scale.pixel(value);
            EXPECT_TRUE(pixel >= 10.0 && pixel <= 110.0) << value << " at " << pixel;
        }
    }
    // Ratios between 0.37 and 1 read as round steps, at least four of them labelled.
    EXPECT_EQ(logarithmic_axis(0.37, 1.0, 0.01, 100.0).ticks,
              (std::vector<double>{0.2, 0.4, 0.6000000000000001, 0.8, 1.0}));
    // With steps of 50 the tick at 100 falls short of 105, so the axis goes on to 150. The vectors
    // are compared exactly, so a tick computed by another route can fail here through its last bit
    // alone.
    EXPECT_EQ(linear_axis(105.0, 5).ticks, (std::vector<double>{0, 50, 100, 150}));
    // The ends are rounded outwards to the next 1, 2 or 5 step: 30 starts at 20 and 900 ends at
    // 1000.
    EXPECT_EQ(logarithmic_axis(30.0, 900.0, 1e-300, 1e300).ticks,
              (std::vector<double>{20, 50, 100, 200, 500, 1000}));
}

TEST(DisplayWidth, WideCharactersCountTwoAndACutNeverSplitsACharacter) {
    struct width_case {
        const char* text;
        std::size_t width;
    };
    // Width is counted in terminal columns, neither bytes nor code points: four wide characters
    // take twelve bytes but 8 columns, and combining marks and selectors add nothing. Each byte
    // that is not UTF-8 counts as one column, so "bad" and two such bytes make 5.
    const width_case widths[] = {
        {"x86-64-v4", 9},
        {"\xE8\xAE\xA1\xE7\xAE\x97\xE8\x8A\x82\xE7\x82\xB9", 8}, // 计算节点
        {"\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x89", 6},             // ノード
        {"\xEF\xBD\x8E\xEF\xBC\x92", 4},                         // fullwidth n2
        {"e\xCC\x81", 1},                                        // e and a combining acute
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 1},                         // a narrow heart, a selector
        {"\xF0\x9F\x9A\x80", 2},                                 // a wide emoji
        {"bad\xFF\xC3", 5},                                      // bytes that are not UTF-8
    };
    for (const width_case& c : widths) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(display_width(c.text), c.width);
    }
    struct cut_case {
        const char* text;
        std::size_t width;
        const char* cut;
    };
    // The ellipsis takes one of the columns asked for, so 4 columns leave three letters of
    // "abcdef", and 0 columns leave no room even for it. The literals with accents are written in
    // pieces because a hex escape takes in every hex digit that follows: an "e" right after \x81
    // would become part of the number.
    const cut_case cuts[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdef", 4, "abc\xE2\x80\xA6"},
        {"abcdef", 1, "\xE2\x80\xA6"},
        {"abcdef", 0, ""},
        // 计算节点 in 5 columns: two wide characters and the ellipsis; in 4: one and it.
        {"\xE8\xAE\xA1\xE7\xAE\x97\xE8\x8A\x82\xE7\x82\xB9", 5,
         "\xE8\xAE\xA1\xE7\xAE\x97\xE2\x80\xA6"},
        {"\xE8\xAE\xA1\xE7\xAE\x97\xE8\x8A\x82\xE7\x82\xB9", 4, "\xE8\xAE\xA1\xE2\x80\xA6"},
        {"e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81",
         2, "e\xCC\x81\xE2\x80\xA6"}, // the mark stays
    };
    for (const cut_case& c : cuts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cut_to_width(c.text, c.width), c.cut);
        // The result may be narrower than asked. In 4 columns one wide character and the ellipsis
        // use 3, because a second wide character would need 5.
        EXPECT_LE(display_width(cut_to_width(c.text, c.width)), c.width);
    }
}

TEST(FleetGlance, TextColumnsAlignByDisplayWidth) {
    const std::vector<fleet_entry> entries = {
        machine("n1", 100.0),
        machine("\xE8\xAE\xA1\xE7\xAE\x97\xE8\x8A\x82\xE7\x82\xB9\xE4\xB8\x80",
                101.0), // 计算节点一
        machine("\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x89"
                "e\xCC\x81",
                102.0), // ノードé, combining
    };
    // The median score is 101, so the three ratios print as 0.99, 1.00 and 1.01, which are the
    // endings searched for below.
    const std::string table = fleet_text_table(summarize_fleet(entries, fleet_settings{}));
    // In the machine table every ratio ends in the column where its heading ends.
    std::size_t heading_end = 0;
    std::vector<std::size_t> value_ends;
    for (const std::string& line : lines_of(table)) {
        if (line.starts_with("Machine ") && line.find("Ratio") != std::string::npos) {
            // The heading ends five characters after the start of "Ratio". Asking for "Ratio" in
            // the line keeps out the facts table, whose heading also starts with "Machine".
            heading_end = display_width(line.substr(0, line.find("Ratio") + 5));
        }
        for (const char* ratio : {"  0.99", "  1.00", "  1.01"}) { // the last cell of its row
            if (line.ends_with(ratio)) {
                value_ends.push_back(display_width(line));
            }
        }
    }
    // Without this count the loop below would pass with nothing to compare if no row matched.
    ASSERT_EQ(value_ends.size(), 3u) << table;
    for (std::size_t end : value_ends) {
        EXPECT_EQ(end, heading_end) << table;
    }
}

// Runs the whole report command on real files, where the other tests call the summary and page
// functions directly. The report and the planted inputs go into the fixture's own directory.
class FleetGlanceCommand : public scratch_directory {
  protected:
    struct outcome {
        int status;
        std::string out;
        std::string err;
        std::string page;
        std::string text;
    };
    // Runs the command once and collects everything it leaves: its status, both output streams and
    // the two report files. The report name is given without an extension, and the page and the
    // table are read back as fleet.html and fleet.txt.
    outcome draw(std::vector<std::string> inputs, double fail_below = 0.0) {
        fleet_request request;
        request.inputs = std::move(inputs);
        request.report_name = path_of("fleet");
        request.fail_below = fail_below;
        scratch_file out;
        scratch_file err;
        const int status = draw_fleet_report(request, out.get(), err.get());
        return {status, out.contents(), err.contents(), read_file(directory / "fleet.html", true),
                read_file(directory / "fleet.txt", false)};
    }
    // node-2.json with its label, scores and every job's rates set.
    std::string write_node(const std::string& name, const std::string& label, double score,
                           double rate) {
        std::ifstream in(fleet_data / "fleet" / "node-2.json", std::ios::binary);
        // The ordered form keeps the keys in the order of the reference file, so the copy differs
        // from it in the values set below and not in the order of its members.
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(in);
        document["run"]["scheduler"]["node_name"] = label;
        for (auto& job : document["jobs"]) {
            for (auto& kernel_rate : job["rates"]) {
                kernel_rate["mflops"] = rate;
            }
        }
        document["overall_result"] = score;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed to the command.
        std::ofstream(directory / name, std::ios::binary) << document.dump(1);
        return path_of(name);
    }
};

// Rates near the largest double or below the smallest normal one once made the rate axis
// endless; scores as large made the score axis unreadable.
TEST_F(FleetGlanceCommand, ExtremeRatesAndScoresGiveABoundedPage) {
    // The last input is a directory, so ordinary machines share the axes with the three extreme
    // ones and the axes have to span both.
    const outcome result =
        draw({write_node("huge.json", "huge", 1.7e308, 1.7e308),
              write_node("tiny.json", "tiny", 100.0, 1.5e-323),
              write_node("zero.json", "zero", 100.0, 4.9e-324), (fleet_data / "fleet").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string& page = result.page;
    // Every coordinate is a number, and every axis has a bounded number of grid lines: three
    // axes of one panel of rows and the kernel chart's.
    EXPECT_FALSE(std::regex_search(page, std::regex("=\"-?(nan|inf)"))) << "not a number";
    std::size_t grid_lines = 0;
    for (std::size_t at = page.find("class=\"grid\""); at != std::string::npos;
         at = page.find("class=\"grid\"", at + 1)) {
        ++grid_lines;
    }
    // Four axes with at least four ticks each make 16 grid lines; the upper limit uses the same
    // constant that bounds a single axis in the ChartAxis test.
    EXPECT_GE(grid_lines, 4u * 4u);
    EXPECT_LE(grid_lines, 4u * MOST_AXIS_TICKS);
    EXPECT_LT(page.size(), 1000000u);
}

// A 1 MiB host name among 40 files once padded every row of the table to 1 MiB.
TEST_F(FleetGlanceCommand, AHugeLabelIsCutInTheTableAndKeptWholeOnHover) {
    const std::string huge(1 << 20, 'h');
    std::vector<std::string> inputs;
    for (int i = 0; i < 39; ++i) {
        // (append, not "n" + ...: GCC 12 warns falsely of overlapping copies there)
        const std::string name = std::string("n").append(std::to_string(i));
        // Scores run from 100 to 138. The long label's machine, at 10, is below half of any of
        // them, so a limit of 0.5 fails it and its label has to appear in every place that names
        // failures and outliers.
        inputs.push_back(write_node(name + ".json", name, 100.0 + i, 100.0));
    }
    inputs.push_back(write_node("huge.json", huge, 10.0, 100.0)); // fails and is an outlier
    const outcome result = draw(inputs, 0.5);
    EXPECT_EQ(result.status, 1);
    // What the command prints and what it saves as fleet.txt must be the same text.
    EXPECT_EQ(result.out, result.text);
    EXPECT_LT(result.text.size(), 64u * 1024u);
    for (const std::string& line : lines_of(result.text)) {
        EXPECT_LE(display_width(line), 400u) << line.substr(0, 200);
    }
    const std::string cut = cut_to_width(huge, MOST_TEXT_COLUMNS);
    EXPECT_NE(result.text.find(cut), std::string::npos);
    // The message stream also has to do without the whole label: even one full copy would be 1
    // MiB.
    EXPECT_LT(result.err.size(), 1024u);
    // The page keeps the whole label in the row's hover text, a few times at most.
    EXPECT_NE(result.page.find("<title>" + huge + " ("), std::string::npos);
    EXPECT_LT(result.page.size(), 6u * huge.size());
}

TEST(FleetGlance, AttentionComesBeforeAnyChartWithItsReasonsAndNumbersBesideTheMarks) {
    const std::vector<fleet_entry> entries = hand_made_fleet();
    fleet_settings settings;
    settings.fail_below = 0.9;
    // The count of unusable files goes together with the list of names and reasons passed to
    // summarize_fleet below; here both stand for the one file broken.json. That file is not a
    // machine, so the page still speaks of 4 machines.
    settings.unusable_files = 1;
    const fleet_summary summary =
        summarize_fleet(entries, settings, {{"broken.json", "not a JSON document"}});
    const std::string page = fleet_html_page(summary);
    const std::size_t attention = page.find("<h2>Needs attention</h2>");
    ASSERT_NE(attention, std::string::npos);
    EXPECT_LT(attention, page.find("<svg"));
    // n3, the one machine of its model, is too small to judge: no median of its own decides.
    EXPECT_NE(page.find("1 of 4 machines fails; 2 more need a look.", attention),
              std::string::npos);
    EXPECT_NE(page.find(">too-small</td>", attention), std::string::npos);
    // The slow machine fails: its verdict, ratio and reasons in words, in the table's order.
    const std::size_t slow = page.find(">below (fails)</td>", attention);
    ASSERT_NE(slow, std::string::npos);
    // Cuts the text from the verdict to the end of its table row, so that the reasons checked next
    // must belong to this machine and cannot be found in another row.
    const std::string row = page.substr(slow, page.find("</tr>", slow) - slow);
    EXPECT_NE(
        row.find(
            "a slow outlier: 40.5 where its group&#39;s comparable machines have a median of 100"),
        std::string::npos)
        << row;
    EXPECT_NE(row.find("warnings: short time, speed change x2"), std::string::npos) << row;
    // This label contains <, & and >, so it is searched for in its escaped form. Its row has to
    // come before that of n3.
    EXPECT_LT(page.find("gamma&lt;&amp;&gt;"), page.find(">n3<"));
    const std::size_t broken = page.find(">broken.json</td>", attention);
    ASSERT_NE(broken, std::string::npos);
    const std::string broken_row = page.substr(broken, page.find("</tr>", broken) - broken);
    EXPECT_NE(broken_row.find(">unusable</td>"), std::string::npos) << broken_row;
    EXPECT_NE(broken_row.find("not a JSON document"), std::string::npos) << broken_row;
    // Its ratio and score are printed as text beside the marks, not only on hover.
    const std::size_t chart = page.find("<svg", attention);
    // The search starts at the first chart after the attention table, because the same numbers in
    // the table would otherwise satisfy it.
    EXPECT_NE(page.find("class=\"number failed\">0.41</text>", chart), std::string::npos);
    EXPECT_NE(page.find("class=\"number failed\">40.5</text>", chart), std::string::npos);
    // The reference and threshold lines are drawn above the shading of the failing row.
    EXPECT_GT(page.find("class=\"threshold\"", chart), page.find("class=\"failed-row\"", chart));
    // SVG paints elements in document order, later ones on top. A line that came earlier in the
    // page than the row's shading would be covered by it.
    EXPECT_GT(page.find("class=\"reference\"", chart), page.find("class=\"failed-row\"", chart));
    const std::string text = fleet_text_table(summary);
    EXPECT_LT(text.find("Needs attention"), text.find("Start time"));

    // A fleet where every machine passes says so in one line, and has no attention table.
    fleet_settings lenient;
    lenient.fail_below = 0.3;
    // The lowest score, 99 against a median of 100, is far above the limit of 0.30, so there is
    // nothing to list.
    const std::vector<fleet_entry> healthy = {machine("a", 100.0), machine("b", 101.0),
                                              machine("c", 99.0)};
    const fleet_summary passing = summarize_fleet(healthy, lenient);
    const std::string all_pass = "All 3 machines pass: none is below 0.30 x its reference";
    EXPECT_NE(fleet_html_page(passing).find(all_pass), std::string::npos);
    EXPECT_EQ(fleet_html_page(passing).find("Needs attention"), std::string::npos);
    EXPECT_NE(fleet_text_table(passing).find(all_pass), std::string::npos);
}

TEST(FleetGlance, MachinesComeInTheOrderAsked) {
    // The median of 60, 95, 100 and 120 is 97.5 and the limit lies at 78, so e passes with 95. The
    // machine without a score counts as the worst: it leads in worst_first and ends best_first.
    // The labels are not in alphabetical order here, so the name order can't come about by itself.
    const std::vector<fleet_entry> entries = {machine("c", 100.0), machine("a", 60.0),
                                              machine("b", 120.0), machine("d", NaN),
                                              machine("e", 95.0)};
    struct order_case {
        fleet_order order;
        std::vector<std::string> labels;
    };
    // With --fail-below 0.8 of the median 97.5: a (0.62) and d (no score) fail.
    const order_case cases[] = {
        {fleet_order::worst_first, {"d", "a", "e", "c", "b"}},
        {fleet_order::best_first, {"b", "c", "e", "a", "d"}},
        {fleet_order::name, {"a", "b", "c", "d", "e"}},
    };
    for (const order_case& c : cases) {
        fleet_settings settings;
        settings.fail_below = 0.8;
        settings.order = c.order;
        std::vector<std::string> labels;
        // The loop binds directly to a member of the returned summary, which keeps the whole
        // temporary alive until the loop ends.
        for (const machine_standing& standing : summarize_fleet(entries, settings).machines) {
            labels.push_back(standing.entry->label);
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(FleetGlance, OutliersAreNamedSlowAndFastApartSlowFirst) {
    std::vector<fleet_entry> entries;
    for (int i = 0; i < 20; ++i) {
        // Scores cycle through 100, 101 and 102, a small but real spread around a median of 101,
        // against which 1000, 10 and 5 stand out clearly.
        entries.push_back(machine(std::string("m").append(std::to_string(i)), 100.0 + i % 3));
    }
    entries.push_back(machine("fast", 1000.0));
    // Added before the slowest machine on purpose of the check: the expected text names 5.00
    // first, so the list must be sorted with the most extreme first and not kept in input order.
    entries.push_back(machine("slower", 10.0));
    entries.push_back(machine("slowest", 5.0));
    const fleet_summary summary = summarize_fleet(entries, fleet_settings{});
    const std::string text = fleet_text_table(summary);
    EXPECT_NE(text.find("Slow outliers: slowest 5.00, slower 10.00\nFast outliers: fast 1000\n"),
              std::string::npos)
        << text;
    const std::string page = fleet_html_page(summary);
    EXPECT_NE(page.find("<li>Slow outliers: slowest 5.00, slower 10.00.</li>\n"
                        "<li>Fast outliers: fast 1000.</li>"),
              std::string::npos);
    // Kernel 0 has the overall score as its rate, so its outliers carry the same names and numbers
    // as the list above.
    EXPECT_EQ(outlier_names(summary.kernels[0]),
              "slow: slowest 5.00, slower 10.00; fast: fast 1000");
}

TEST(FleetGlance, SharedFactsAreStatedOnceAndTheTableListsWhatDiffers) {
    std::vector<fleet_entry> entries = hand_made_fleet();
    const fleet_summary summary = summarize_fleet(entries, fleet_settings{});
    const std::string text = fleet_text_table(summary);
    EXPECT_NE(text.find("Every machine: Version 3.0.0; Verification passed"), std::string::npos);
    // The number of spaces follows from the widest label in the reference files, so other labels
    // there would move it.
    const std::size_t heading = text.find("Machine     File ");
    ASSERT_NE(heading, std::string::npos) << text;
    // Only the heading line is taken, because the word "Version" does occur earlier in the text,
    // in the sentence about every machine.
    const std::string facts_heading = text.substr(heading, text.find('\n', heading) - heading);
    EXPECT_NE(facts_heading.find("ISA level"), std::string::npos); // n3 runs x86-64-v4
    EXPECT_NE(facts_heading.find("Processor"), std::string::npos);
    EXPECT_EQ(facts_heading.find("Version"), std::string::npos);
    const std::string page = fleet_html_page(summary);
    EXPECT_NE(page.find("<p>Every machine: Version 3.0.0; Verification passed"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"whole\">x86-64-v4</td>"), std::string::npos);
    EXPECT_EQ(page.find("<th>Version</th>"), std::string::npos);
}

TEST(FleetGlance, TheConditionsOfARunExplainItsRow) {
    struct condition_case {
        const char* name;
        // A plain function pointer, so the lambdas in the cases can't capture anything and must do
        // all their work on the entry they are given.
        void (*change)(fleet_entry&);
        std::string note;   // empty: nothing stands out
        const char* column; // the facts table's column that shows it on the machine's row
    };
    // Several conditions come as a pair, one value that is noted and one that is not: a processor
    // share of 0.62 and 0.9, a speed change of -0.2 and 0.04, a throughput change of -0.12 and
    // 0.07, a disagreement of 0.09 and 0.04. The limits lie between them, so moving a limit past
    // either value changes a result here.
    const condition_case cases[] = {
        {"as the others", [](fleet_entry&) {}, "", nullptr},
        {"fewer threads", [](fleet_entry& e) { e.threads = 1; }, "1 thread where most ran 2",
         "Threads"},
        {"fewer processors", [](fleet_entry& e) { e.logical_processors = 4; },
         "4 logical processors where most have 8", "Logical processors"},
        {"a low processor share", [](fleet_entry& e) { e.processor_share = 0.62; },
         "processor share 62 %", "Processor share"},
        {"a processor share just high enough", [](fleet_entry& e) { e.processor_share = 0.9; }, "",
         nullptr},
        {"a slower machine after a job", [](fleet_entry& e) { e.speed_change = -0.2; },
         "speed changed -20 % during a job", "Speed change"},
        {"a small speed change", [](fleet_entry& e) { e.speed_change = 0.04; }, "", nullptr},
        {"less throughput after a job", [](fleet_entry& e) { e.throughput_change = -0.12; },
         "throughput changed -12 % during a job", "Moved during a job"},
        {"the throughput probe's steady noise", [](fleet_entry& e) { e.throughput_change = 0.07; },
         "", nullptr},
        {"passes bent by a moving machine", [](fleet_entry& e) { e.pass_disagreement = 0.09; },
         "passes of two jobs differ 9 % in shape: the machine moved during a job",
         "Moved during a job"},
        {"passes of a steady machine", [](fleet_entry& e) { e.pass_disagreement = 0.04; }, "",
         nullptr},
        {"warnings",
         [](fleet_entry& e) {
             e.warnings = {"a", "b", "c"};
             // One kind for each of the three warnings. Equal kinds are counted together, which
             // gives "other x2".
             e.warning_kinds = {WARNING_SPEED_CHANGE, WARNING_OTHER, WARNING_OTHER};
         },
         "warnings: speed change, other x2", "Warnings"},
    };
    for (const condition_case& c : cases) {
        SCOPED_TRACE(c.name);
        // All scores are equal, so nothing but the changed condition sets the third machine apart,
        // and the two unchanged machines decide what "most" means in the notes.
        std::vector<fleet_entry> entries = {machine("a", 100.0), machine("b", 100.0),
                                            machine("odd", 100.0)};
        c.change(entries[2]);
        const fleet_summary summary = summarize_fleet(entries, fleet_settings{});
        EXPECT_EQ(joined(condition_notes(summary, entries[2]), "; "), c.note);
        const std::string text = fleet_text_table(summary);
        const std::size_t heading = text.find("Machine  File");
        ASSERT_NE(heading, std::string::npos) << text;
        const std::string facts_heading = text.substr(heading, text.find('\n', heading) - heading);
        for (const char* column : {"Threads", "Logical processors", "Processor share",
                                   "Speed change", "Moved during a job", "Warnings"}) {
            // The null check has to come first, since a std::string must not be built from a null
            // pointer. For a case without a column, none of the six may appear in the heading.
            const bool shown = c.column != nullptr && std::string(c.column) == column;
            EXPECT_EQ(facts_heading.find(column) != std::string::npos, shown) << facts_heading;
        }
        // A machine that moved during a job is marked beside its score, whatever its verdict.
        const bool moved = c.column != nullptr && std::string(c.column) == "Moved during a job";
        // The lower-case words at the end of a line are the mark beside the score, distinct from
        // the column heading with its capital letter. Changed throughput and disagreeing passes
        // set it; a speed change alone does not.
        EXPECT_EQ(text.find("  moved during a job\n") != std::string::npos, moved) << text;
    }
}
