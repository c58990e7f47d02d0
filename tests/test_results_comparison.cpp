// --compare on small handmade results files: the tables, the doubts listed first, the marks
// of differences within the spread, and one error line with status 2 for each bad file.

#include "app/results_comparison.h"
#include "records/suite_shape.h"
#include "report/results_file.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

using json = nlohmann::json;

// The keys a comparison reads, for one Manual job whose rates are all `rate`.
json results_document(double rate) {
    // Kernels are numbered from 1 in the file, while kernel_names starts at 0. The array must hold
    // all KERNEL_COUNT entries, or the comparison refuses the document.
    json rates = json::array();
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        rates.push_back({{"kernel", k}, {"name", kernel_names[k - 1]}, {"mflops", rate}});
    }
    // The nested braces become JSON objects because each inner pair starts with a string;
    // json::array keeps the list of jobs an array even though it has one element. Keys such as the
    // architecture and the number of logical processors are left out on purpose of the minimal
    // document: a comparison accepts files without them.
    return {{"schema_version", 1},
            {"program", {{"version", "3.0.0"}}},
            {"machine", {{"cpu", "Test CPU"}}},
            {"run",
             {{"mode", "Manual"},
              {"time_per_kernel", 0.5},
              {"thread_count", 1},
              {"repetitions", 1},
              {"verification", {{"verdict", "passed"}}}}},
            {"jobs", json::array({{{"type", "Manual"},
                                   {"build_variant", "Non optimized"},
                                   {"score", rate},
                                   {"rates", rates}}})},
            {"overall_result", 0.0},
            {"optimized_score", 0.0}};
}

// A real results file also has min, max, mean and cv here; the median and the standard deviation
// are enough for the comparisons below.
json spread_of(double median, double stddev) {
    return {{"median", median}, {"stddev", stddev}};
}

// Adds the spread of a repeated run to a document.
json repeated(json document, double stddev) {
    // The median is taken from the job itself, so the spread and the score agree. The document is
    // a parameter by value, and the caller's copy stays without a spread.
    const double score = document["jobs"][0]["score"];
    document["spread"] = {{"overall_result", spread_of(0.0, 0.0)},
                          {"optimized_score", spread_of(0.0, 0.0)},
                          {"jobs", json::array({{{"type", "Manual"},
                                                 {"build_variant", "Non optimized"},
                                                 {"score", spread_of(score, stddev)}}})}};
    return document;
}

// Gives each test a directory of its own, writes the handmade files into it and runs the
// comparison on their paths, with both output streams caught in scratch files.
class ResultsComparison : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random suffix keeps tests apart that run at the same time in separate processes.
        std::random_device random;
        directory_ = std::filesystem::temp_directory_path() /
                     ("morvanic-compare-" + std::to_string(random()));
        std::filesystem::create_directory(directory_);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a leftover file cannot fail a test
        // that has already passed.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // Names are UTF-8 (the narrow path functions of Windows would take the ANSI code page).
    std::string file(const std::string& name, const std::string& text) const {
        const std::filesystem::path path =
            directory_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
        // Binary mode keeps every byte as given, which the cases with NUL bytes and offsets need.
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
    // A std::string argument is an exact match for the overload above and is written raw; only a
    // json value comes here. dump() throws on text that is not valid UTF-8, so the strings put
    // into documents must be valid.
    std::string file(const std::string& name, const json& document) const {
        return file(name, document.dump());
    }
    // Only builds a path and creates nothing, so a test can name an absent file or make a
    // directory of that name itself.
    std::string missing(const std::string& name) const { return (directory_ / name).string(); }

    struct outcome {
        int status;
        std::string out;
        std::string err;
    };
    // Standard output and standard error are kept apart, so a test can require that a refused file
    // prints nothing at all to the first.
    outcome compare(const std::string& baseline, const std::string& current) const {
        scratch_file out;
        scratch_file err;
        const int status =
            compare_results_files(baseline.c_str(), current.c_str(), out.get(), err.get());
        return {status, out.contents(), err.contents()};
    }

  private:
    std::filesystem::path directory_;
};

// The ratio column of a table row that starts with the label.
std::string row_of(const std::string& out, const std::string& label) {
    // Returns the whole row without its line feeds, or an empty string if there is none. The line
    // feed in front ties the label to the start of a line, so "1 x" is not found inside "21 x",
    // and the space behind it keeps a longer label from matching. The very first line of the
    // output cannot be found this way.
    const std::size_t at = out.find("\n" + label + " ");
    if (at == std::string::npos) {
        return {};
    }
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

} // namespace

TEST_F(ResultsComparison, AFileAgainstItselfGivesRatiosOfOneForEveryScoreAndKernel) {
    const std::string name = file("a.json", results_document(123.456));
    const outcome result = compare(name, name);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("Warning"), std::string::npos) << result.out;
    const std::string manual = row_of(result.out, "Manual, Non optimized");
    EXPECT_NE(manual.find(" 123    "), std::string::npos) << manual; // printed as the reports do
    // The ratio is the last column, and nothing follows it here because these files have no spread
    // and so no mark.
    EXPECT_EQ(manual.substr(manual.size() - 5), " 1.00") << manual;
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        const std::string row = row_of(result.out, std::to_string(k) + " " + kernel_names[k - 1]);
        // The test must stop on an empty row: size() - 5 would wrap around to a huge position and
        // substr would throw.
        ASSERT_FALSE(row.empty()) << "kernel " << k << "\n" << result.out;
        EXPECT_EQ(row.substr(row.size() - 5), " 1.00") << row;
    }
    // Without an overall result (Manual runs) the ratio has no value.
    const std::string overall = row_of(result.out, "OVERALL RESULT");
    EXPECT_EQ(overall.substr(overall.size() - 2), " -") << overall;
}

TEST_F(ResultsComparison, DoubtfulDifferencesAreListedBeforeTheTables) {
    json changed = results_document(150.0);
    changed["machine"]["cpu"] = "Other CPU";
    changed["machine"]["architecture"] = "aarch64";
    changed["program"]["version"] = "3.1.0";
    changed["program"]["optimized_instruction_set"] = "x86-64";
    changed["program"]["profile_feedback"] = true;
    changed["machine"]["logical_processors"] = 2;
    changed["run"]["repetitions"] = 3; // weighed by the spreads, not a doubt
    changed["run"]["mode"] = "Full";
    changed["run"]["time_per_kernel"] = 0.25;
    changed["run"]["thread_count"] = 4;
    changed["run"]["verification"]["verdict"] = "failed";
    // The copy of the first job becomes a Single core job on the next line. The baseline has only
    // the Manual one, which gives the last of the expected warnings and still leaves a common job
    // to compare.
    changed["jobs"].push_back(changed["jobs"][0]);
    changed["jobs"][1]["type"] = "Single core";
    const std::string baseline = file("a.json", results_document(100.0));
    const std::string current = file("b.json", changed);
    const outcome result = compare(baseline, current);
    EXPECT_EQ(result.status, 0);
    // The lines come in a fixed order, whatever the order of the changes above. The baseline lacks
    // several keys, which shows how absence is read: the architecture counts as x86-64, the
    // instruction-set level and the logical processors as unknown, and the profile feedback as not
    // used. The repetitions differ as well, 1 against 3, and have no line.
    const std::string expected_warnings =
        "Warning: the processors differ: \"Test CPU\" (baseline), \"Other CPU\" (new)\n"
        "Warning: the architectures differ: x86-64 (baseline), aarch64 (new)\n"
        "Warning: the program versions differ: 3.0.0 (baseline), 3.1.0 (new)\n"
        "Warning: the instruction-set levels differ: unknown (baseline), x86-64 (new)\n"
        "Warning: the optimized builds differ: no profile feedback (baseline), profile feedback "
        "(new)\n"
        "Warning: the modes differ: Manual (baseline), Full (new)\n"
        "Warning: the times per kernel differ: 0.5 s (baseline), 0.25 s (new)\n"
        "Warning: the thread counts differ: 1 (baseline), 4 (new)\n"
        "Warning: the logical processors differ: unknown (baseline), 2 (new)\n"
        "Warning: the cross-check of the kernel instances did not pass in \"" +
        current +
        "\" (failed)\n"
        "Warning: only the new file has the job Single core, Non optimized\n\n";
    // Equal positions mean that the block starts at the first warning of the output, so nothing
    // unexpected comes before it. If the block were absent, find would give npos and the test
    // would fail. Its closing empty line rules out a further warning directly behind it.
    EXPECT_EQ(result.out.find(expected_warnings), result.out.find("Warning")) << result.out;
    EXPECT_LT(result.out.find(expected_warnings), result.out.find("Score")) << result.out;
    const std::string manual = row_of(result.out, "Manual, Non optimized");
    EXPECT_EQ(manual.substr(manual.size() - 5), " 1.50") << manual;
}

// A score is marked when the difference of the two is at most the square root of the sum of their
// squared standard deviations. The limit itself counts as within the spread, which is why 0 <= 0
// is marked.
TEST_F(ResultsComparison, RepeatedRunsMarkADifferenceWithinTheirCombinedSpread) {
    const struct {
        double new_score;
        double stddev; // of both runs
        bool marked;
    } cases[] = {
        {104.0, 3.0, true},  // 4 <= sqrt(9 + 9) = 4.24
        {105.0, 3.0, false}, // 5 > 4.24
        {100.0, 0.0, true},  // no difference at all
    };
    for (const auto& c : cases) {
        // Each round writes the same two names again; opening the stream replaces the earlier
        // content.
        const std::string baseline = file("a.json", repeated(results_document(100.0), c.stddev));
        const std::string current =
            file("b.json", repeated(results_document(c.new_score), c.stddev));
        const outcome result = compare(baseline, current);
        const std::string manual = row_of(result.out, "Manual, Non optimized");
        EXPECT_EQ(manual.substr(manual.size() - 2) == " ~", c.marked) << manual;
        if (c.marked) {
            EXPECT_NE(result.out.find("~ not significant"), std::string::npos) << result.out;
        }
    }
    // Only one file repeated: nothing is marked.
    const std::string plain = file("c.json", results_document(100.0));
    // The two scores are equal, so they would be marked if both files had a spread. That no mark
    // appears is due to the missing spread alone. The search also covers the legend line, which
    // must be absent too.
    const outcome result = compare(plain, file("d.json", repeated(results_document(100.0), 5.0)));
    EXPECT_EQ(result.out.find('~'), std::string::npos) << result.out;
}

TEST_F(ResultsComparison, EachBadFileGivesOneLineNamingItAndStatusTwo) {
    const std::string good = file("good.json", results_document(100.0));
    // Every case starts from a fresh valid document and changes one thing, so the error can only
    // come from that change.
    auto without = [](std::function<void(json&)> change) {
        json document = results_document(100.0);
        change(document);
        return document;
    };
    // The text to write and the end of the error line it must give. 4294967297 is 2^32 + 1, which
    // would turn into an acceptable 1 if it were cut to 32 bits. 65 brackets are one level above
    // the limit of 64, yet brackets behind a finished "{}" count as trailing bytes and not as
    // depth. The overflow case splices an unread key in front of a valid document by dropping that
    // document's opening brace with substr(1).
    const struct {
        std::string name;
        std::string text;
        std::string what;
    } cases[] = {
        {"empty.json", "", "not a JSON document"},
        {"text.json", "OVERALL RESULT - 336", "not a JSON document"},
        {"cut.json", results_document(1.0).dump().substr(0, 100), "not a JSON document"},
        {"schema.json", without([](json& d) { d["schema_version"] = 2; }).dump(),
         "schema version 2, but this program reads version 1"},
        {"no-schema.json", without([](json& d) { d.erase("schema_version"); }).dump(),
         "missing key \"schema_version\""},
        {"no-jobs.json", without([](json& d) { d.erase("jobs"); }).dump(), "missing key \"jobs\""},
        {"no-mode.json", without([](json& d) { d["run"].erase("mode"); }).dump(),
         "missing key \"run.mode\""},
        {"array.json", "[1, 2]", "missing key \"schema_version\""},
        {"score-text.json", without([](json& d) { d["jobs"][0]["score"] = "fast"; }).dump(),
         "key \"jobs[0].score\" is not a number"},
        {"short-rates.json", without([](json& d) { d["jobs"][0]["rates"].erase(0); }).dump(),
         "key \"jobs[0].rates\" does not hold 24 kernels"},
        {"no-rate.json", without([](json& d) { d["jobs"][0]["rates"][3].erase("mflops"); }).dump(),
         "missing key \"jobs[0].rates[3].mflops\""},
        // Whole numbers are refused outside their range, never cut to fit an int.
        {"schema-wraps.json", without([](json& d) { d["schema_version"] = 4294967297; }).dump(),
         "schema version 4294967297, but this program reads version 1"},
        {"schema-huge.json",
         without([](json& d) { d["schema_version"] = 18446744073709551615u; }).dump(),
         "schema version 18446744073709551615, but this program reads version 1"},
        {"threads-wrap.json",
         without([](json& d) { d["run"]["thread_count"] = 4294967297; }).dump(),
         "key \"run.thread_count\" is 4294967297, outside 1 to 65536"},
        {"threads-zero.json", without([](json& d) { d["run"]["thread_count"] = 0; }).dump(),
         "key \"run.thread_count\" is 0, outside 1 to 65536"},
        {"threads-float.json", without([](json& d) { d["run"]["thread_count"] = 1.5; }).dump(),
         "key \"run.thread_count\" is not a whole number"},
        {"repetitions.json", without([](json& d) { d["run"]["repetitions"] = -1; }).dump(),
         "key \"run.repetitions\" is -1, outside 1 to 100"},
        // The whole file is the document.
        {"nul-garbage.json", results_document(1.0).dump() + std::string(1, '\0') + "garbage",
         "a NUL byte at offset " + std::to_string(results_document(1.0).dump().size())},
        {"garbage.json", results_document(1.0).dump() + "\n{}", "bytes after the JSON document"},
        {"two-numbers.json", "1 2", "bytes after the JSON document"},
        {"deep.json", std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
        {"deep-cut.json", std::string(1000, '['), "nested deeper than 64 levels"},
        {"deep-trailing.json", "{}" + std::string(1000, '['), "bytes after the JSON document"},
        {"nul-first.json", std::string(1, '\0') + results_document(1.0).dump(),
         "a NUL byte at offset 0"},
        // A number beyond a double, read or not, is refused like any other bad value.
        {"overflow.json",
         "{\"unread\": [1, {\"x\": -1e400}], " + results_document(1.0).dump().substr(1),
         "the number -1e400 is out of range (key \"unread[1].x\")"},
        {"overflow-top.json", "1e999", "the number 1e999 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string bad = file(c.name, c.text);
        // The bad file is tried in both positions, as the error must name it and not the good one.
        // Nothing may reach standard output even when the good file comes first, so both files
        // have to be read before any table is printed.
        for (const bool bad_is_new : {false, true}) {
            const outcome result = bad_is_new ? compare(good, bad) : compare(bad, good);
            EXPECT_EQ(result.status, 2) << c.name;
            EXPECT_EQ(result.err,
                      "morvanic-benchmark: cannot compare \"" + bad + "\": " + c.what + "\n");
            EXPECT_EQ(result.out, "") << c.name;
        }
    }
    // Only regular files are read, and only up to the size limit.
    std::filesystem::create_directory(missing("dir.json"));
    // The file starts as a valid document, and growing it fills the rest with zero bytes. The
    // expected error is about the size and not about a NUL byte, so the size has to be checked
    // before the content.
    const std::string huge = file("huge.json", results_document(1.0).dump());
    std::filesystem::resize_file(huge, RESULTS_FILE_SIZE_LIMIT + 1);
    // A directory is reported with the system's own text for EISDIR, so the expectation takes it
    // from strerror and does not spell it out.
    for (const auto& [bad, what] :
         {std::pair<std::string, std::string>{missing("dir.json"), std::strerror(EISDIR)},
          std::pair<std::string, std::string>{
              huge, "larger than " + std::to_string(RESULTS_FILE_SIZE_LIMIT) + " bytes"}}) {
        const outcome result = compare(good, bad);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "morvanic-benchmark: cannot compare \"" + bad + "\": " + what + "\n");
    }
    const std::string absent = missing("absent.json");
    const outcome result = compare(good, absent);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "morvanic-benchmark: cannot compare \"" + absent +
                              "\": " + std::strerror(ENOENT) + "\n");
}

// No byte that a terminal acts on: C0 controls but the line feed, DEL, or a C1 control.
static void expect_only_visible(const std::string& printed) {
    // Works on bytes and not on characters. Values from 0x80 to 0x9f are normal inside longer
    // UTF-8 characters, so they are only judged after the lead byte 0xc2.
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // Where char is signed, a byte such as 0xc2 would be negative and fail the comparison with
        // 0x20.
        const auto byte = static_cast<unsigned char>(printed[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "byte " << int(byte) << " at " << i;
        EXPECT_NE(byte, 0x7f) << "at " << i;
        // UTF-8 encodes the C1 controls U+0080 to U+009F as c2 80 to c2 9f; from c2 a0 on the
        // characters are ordinary ones.
        if (byte == 0xc2 && i + 1 < printed.size()) {
            EXPECT_GE(static_cast<unsigned char>(printed[i + 1]), 0xa0) << "C1 at " << i;
        }
    }
}

TEST_F(ResultsComparison, TextsFromTheFilesReachTheTerminalWithTheirControlsWrittenOut) {
    // The free texts a comparison prints, carrying what would erase the warning lines, hide
    // text, clear the screen, set the title or cut the line at a NUL.
    json hostile = results_document(100.0);
    // The literal is split after \x9b because a hex escape takes every hex digit that follows, and
    // "1A" would become part of it. The pair c2 9b is a C1 control in valid UTF-8, as dump()
    // requires.
    hostile["program"]["version"] = "9\x1b[2K\rfake line\x1b]0;title\x07\xc2\x9b"
                                    "1A";
    // The explicit length 3 keeps the NUL and the B behind it; without the length the string would
    // end after the A. The last three bytes are U+202E, which reverses the direction of the text
    // after it.
    hostile["machine"]["cpu"] = std::string("A\0B", 3) + "\x1b[8m\x7f\xe2\x80\xae";
    const std::string name = file("hostile\xe2\x80\xae.json", hostile);
    const outcome result = compare(file("good.json", results_document(100.0)), name);
    EXPECT_EQ(result.status, 0) << result.err;
    expect_only_visible(result.out);
    for (const char* shown :
         {"9\\u001b[2K\\u000dfake line\\u001b]0;title\\u0007\\u009b1A (new)",
          "\"A\\u0000B\\u001b[8m\\u007f\\u202e\" (new)", "hostile\\u202e.json"}) {
        EXPECT_NE(result.out.find(shown), std::string::npos) << shown << "\n" << result.out;
    }

    // Names the program does not know are refused, and shown the same way in the error line.
    for (const auto& [pointer, shown] :
         {std::pair{"/run/mode", "\"\\u001b[2J\\u001b[H\""},
          std::pair{"/run/verification/verdict", "\"\\u001b[2J\\u001b[H\""},
          std::pair{"/jobs/0/type", "\"\\u001b[2J\\u001b[H\""}}) {
        json bad = results_document(100.0);
        // The pointer leads to a key that already exists, so its value is replaced. These three
        // keys take names from a fixed set, and so an unknown value is an error where a free text
        // is not.
        bad[json::json_pointer(pointer)] = "\x1b[2J\x1b[H";
        const outcome refused = compare(file("bad.json", bad), name);
        EXPECT_EQ(refused.status, 2) << pointer;
        expect_only_visible(refused.err);
        EXPECT_NE(refused.err.find(std::string("is not a known name: ") + shown), std::string::npos)
            << refused.err;
    }
}

// A rate as long as a double prints reaches the table whole, with its ratio after it.
TEST_F(ResultsComparison, AHugeRateIsPrintedWholeWithItsRatio) {
    const std::string baseline = file("small.json", results_document(2.0));
    const std::string current = file("huge.json", results_document(1e300));
    const outcome result = compare(baseline, current);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string row = row_of(result.out, std::string("1 ") + kernel_names[0]);
    // 1e300 is above 100 and is printed without decimals, as 301 digits. With the two spaces and
    // the terminator that is 304 bytes, and the ratio 5e299 with its two decimals needs about as
    // many.
    char huge[400];
    std::snprintf(huge, sizeof huge, " %.0f ", 1e300);
    char ratio[400];
    std::snprintf(ratio, sizeof ratio, " %.2f", 1e300 / 2.0);
    EXPECT_NE(row.find(huge), std::string::npos) << row;
    // The ratio must be the very end of the row, which also shows that the long rate before it cut
    // nothing off.
    EXPECT_EQ(row.substr(row.size() - std::strlen(ratio)), ratio) << row;
}
