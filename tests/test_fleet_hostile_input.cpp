// The fleet report against input that would crash it, lose a file without a word, count a
// file twice or have it replace what it reads: numbers beyond a double, directory entries of
// every kind, one file under several names, reports named like an input or a Windows device.

#include "app/fleet_report_command.h"
#include "app/options.h"
#include "fleet/fleet_reading.h"
#include "report_snapshots.h"
#include "scratch_file.h"
#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace report_test;

namespace {

// The source folder is only read, by copy_of; whatever a test changes is a copy in its scratch
// directory.
const std::filesystem::path fleet_data =
    std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR) / "fleet";

// Gives each test its own directory to plant files in, runs the report command in-process on them
// and keeps the exit status and both streams. Most tests compare the whole error stream with a
// string put together from left_out, so a missing, extra or reordered warning fails them as surely
// as a wrong word.
class HostileFleetInput : public scratch_directory {
  protected:
    struct outcome {
        int status;
        std::string out;
        std::string err;
    };

    // A copy of a hand-made results file (alpha.json: host "alpha"), with one text replaced.
    std::string copy_of(const std::string& from, const std::string& to,
                        const std::string& replaced = "", const std::string& by = "") {
        // Read and written as bytes, so that line ends stay the same on every system and a test
        // may compare the contents later.
        std::string text = read_bytes(fleet_data / from);
        if (!replaced.empty()) {
            // Only the first occurrence is replaced. A text that is not in the file is reported by
            // the expectation, and the replace at npos then throws std::out_of_range, so no test
            // goes on with an unchanged copy.
            const std::size_t at = text.find(replaced);
            EXPECT_NE(at, std::string::npos) << replaced;
            text.replace(at, replaced.size(), by);
        }
        // The target may name a subfolder, such as "in/alpha.json", and an ofstream does not
        // create folders.
        std::filesystem::create_directories((directory / to).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(directory / to, std::ios::binary) << text;
        return path_of(to);
    }

    // The report name is placed in the scratch directory, but inputs and baseline are used as
    // given: pass paths made by copy_of or path_of.
    outcome draw(std::vector<std::string> inputs, const std::string& report = "fleet",
                 const std::string& baseline = "") {
        fleet_request request;
        request.inputs = std::move(inputs);
        request.report_name = path_of(report);
        request.baseline_file = baseline;
        scratch_file out;
        scratch_file err;
        const int status = draw_fleet_report(request, out.get(), err.get());
        return {status, out.contents(), err.contents()};
    }

    // For tests that need more than inputs, report and baseline, such as thresholds, earlier
    // results or a verdict file. Nothing in the request is changed, so its paths must already
    // point into the scratch directory.
    outcome draw(const fleet_request& request) {
        scratch_file out;
        scratch_file err;
        const int status = draw_fleet_report(request, out.get(), err.get());
        return {status, out.contents(), err.contents()};
    }

    // The full warning line with its newline, so that the lines of several files can simply be
    // joined in the order they are expected.
    static std::string left_out(const std::string& file, const std::string& reason) {
        return "morvanic-benchmark: warning: left out \"" + file + "\": " + reason + "\n";
    }

    // True if either form of the report exists, so a false result means neither was written. It
    // looks only for the report name "fleet".
    bool report_written() const {
        return std::filesystem::exists(directory / "fleet.html") ||
               std::filesystem::exists(directory / "fleet.txt");
    }
};

} // namespace

// Each file is first refused by read_fleet_entry alone, then all go into one report with a good
// file, which must still be drawn.
TEST_F(HostileFleetInput, ANumberBeyondADoubleIsRefusedWithItsKeyAndTheRestIsReported) {
    struct overflow_case {
        const char* name;
        std::string inserted; // after the document's opening brace, under keys no reader knows
        std::string reason;
    };
    // The largest double is about 1.8e308, so even 1e309 is too big. The reason repeats the number
    // as it is spelled in the file and cuts a long one after 80 characters: here the 1 and 79 of
    // its 400 zeros. Indexes in the key count from 0: in [0, {"deep": [1, -1E+999]}] the number is
    // element 1 of "deep", inside element 1 of "extra". The control character in the last key must
    // come out escaped, not raw.
    const overflow_case cases[] = {
        {"top.json", "\"extra\": 1e400,", "the number 1e400 is out of range (key \"extra\")"},
        {"nested.json", "\"extra\": [0, {\"deep\": [1, -1E+999]}],",
         "the number -1E+999 is out of range (key \"extra[1].deep[1]\")"},
        {"digits.json", "\"n\": 1" + std::string(400, '0') + ",",
         "the number 1" + std::string(79, '0') + "... is out of range (key \"n\")"},
        {"key.json", "\"\\u001b[2J\": 1e309,",
         "the number 1e309 is out of range (key \"\\u001b[2J\")"},
    };
    std::vector<std::string> inputs;
    std::string warnings;
    for (const overflow_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first "{" is the document's opening brace; the comma at the end of each inserted
        // text keeps the rest valid JSON, so the number is the only reason to refuse the file.
        const std::string file =
            copy_of("alpha.json", std::string("in/") + c.name, "{", "{" + c.inserted);
        std::string reason;
        EXPECT_FALSE(read_fleet_entry(file, &reason));
        EXPECT_EQ(reason, c.reason);
        inputs.push_back(file);
        warnings += left_out(file, c.reason);
    }
    // One readable file is needed for the report to have a machine, and so for status 0 in spite
    // of four refusals.
    inputs.push_back(copy_of("node-2.json", "in/z-good.json"));

    const outcome result = draw(inputs);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, warnings);
    EXPECT_NE(result.out.find("1 machine, 4 results files left out"), std::string::npos)
        << result.out;
}

TEST_F(HostileFleetInput, EveryDirectoryEntryThatIsNotUsedIsNamedWithItsReason) {
    const std::string in = path_of("in");
    copy_of("alpha.json", "in/alpha.json");
    // A directory whose name matches *.json: the name alone must not make it a results file.
    std::filesystem::create_directories(directory / "in" / "sub.json");
    std::ofstream(directory / "in" / "notes.txt") << "not *.json: not read, not named";
    // The reasons come from strerror, because the wording of system errors differs between
    // platforms.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"sub.json", std::strerror(EISDIR)}};
#ifndef _WIN32
    // Nothing ever writes to this pipe, so a plain open for reading would block and the test would
    // hang instead of failing.
    ASSERT_EQ(mkfifo((directory / "in" / "fifo.json").c_str(), 0600), 0);
    // Link targets are relative to the link's own folder: this one points to in/missing.json,
    // which does not exist, and the next one points to itself.
    std::filesystem::create_symlink("missing.json", directory / "in" / "dangling.json");
    std::filesystem::create_symlink("loop.json", directory / "in" / "loop.json");
    // This device never reaches an end of file, so it has to be refused by its type before its
    // contents are read.
    std::filesystem::create_symlink("/dev/zero", directory / "in" / "zero.json");
    // Replaces the shorter list above, in order of file name, which is the order the warnings must
    // have. alpha.json is missing from it because it is read, notes.txt because it is passed over
    // silently.
    expected = {{"dangling.json", std::strerror(ENOENT)},
                {"fifo.json", "not a regular file (a named pipe)"},
                {"loop.json", std::strerror(ELOOP)},
                {"sub.json", std::strerror(EISDIR)},
                {"zero.json", "not a regular file (a character device)"}};
#endif
    std::string warnings;
    for (const auto& [name, reason] : expected) {
        warnings += left_out((std::filesystem::path(in) / name).string(), reason);
    }
    const outcome result = draw({in}); // and does not wait on the pipe
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, warnings);
    // The noun follows the count: five entries give "5 results files", the single one on Windows
    // "1 results file".
    EXPECT_NE(result.out.find("1 machine, " + std::to_string(expected.size()) + " results file" +
                              (expected.size() == 1 ? "" : "s") + " left out"),
              std::string::npos)
        << result.out;
}

// The first way a file is reached counts, and every later one is named with that first path. The
// folder brings in both files; the four repeats after it, and the link where there is one, add
// warnings but no machine.
TEST_F(HostileFleetInput, AFileCountsOnceHoweverItIsReachedAndEachRepeatIsNamed) {
    const std::string in = path_of("in");
    const std::string alpha = copy_of("alpha.json", "in/alpha.json");
    const std::string node = copy_of("node-2.json", "in/node-2.json");
    // The same folder under another spelling, so comparing path texts would not find the repeats.
    const std::string round_about = path_of("in/../in/");
    std::vector<std::string> inputs = {in, alpha, round_about, alpha};
    std::string warnings = left_out(
        alpha, "the same file as \"" + (std::filesystem::path(in) / "alpha.json").string() + "\"");
    // The detour lists both files again, in order of name. Cutting off its prefix leaves the file
    // name, from which the path of the first find is built.
    for (const std::string& name : {round_about + "alpha.json", round_about + "node-2.json"}) {
        warnings += left_out(
            name, "the same file as \"" +
                      (std::filesystem::path(in) / name.substr(round_about.size())).string() +
                      "\"");
    }
    warnings += left_out(alpha, "the same file as \"" +
                                    (std::filesystem::path(in) / "alpha.json").string() + "\"");
#ifndef _WIN32
    // A link is the same file as its target; the warning names the link as the repeat and the path
    // in the folder as the one that counted.
    std::filesystem::create_symlink(node, directory / "link-to-node.json");
    inputs.push_back(path_of("link-to-node.json"));
    warnings += left_out(path_of("link-to-node.json"),
                         "the same file as \"" +
                             (std::filesystem::path(in) / "node-2.json").string() + "\"");
#endif
    const outcome result = draw(inputs);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, warnings);
    EXPECT_NE(result.out.find("2 machines, "), std::string::npos) << result.out;
}

// A report called "victim" would write victim.txt, which is also an input or the baseline. Each
// clash must end with status 2, one message and the file's bytes unchanged.
TEST_F(HostileFleetInput, AReportThatWouldReplaceAnInputIsRefusedBeforeAnythingIsRead) {
    const std::string victim = copy_of("alpha.json", "victim.txt");
    const std::string good = copy_of("node-2.json", "good.json");
    const std::string victim_bytes = read_bytes(victim);
    // The folder must exist for "sub/../victim" to lead anywhere on systems that walk through each
    // part of a path.
    std::filesystem::create_directory(directory / "sub");
    struct clash_case {
        std::vector<std::string> inputs;
        std::string report;
        std::string baseline;
        // The middle of the message only: the loop adds the words before it and the closing quote
        // with the rest, which is why each text ends without its quote.
        std::string message;
    };
    // The same clash reached in different ways: by the same path, by a detour through a subfolder,
    // and through the baseline instead of the inputs.
    std::vector<clash_case> cases = {
        {{victim, good}, "victim", "", "report \"" + victim + "\" and the input \"" + victim},
        {{good, victim},
         "sub/../victim",
         "",
         "report \"" + path_of("sub/../victim.txt") + "\" and the input \"" + victim},
        {{good}, "victim", victim, "report \"" + victim + "\" and the baseline \"" + victim},
    };
#ifndef _WIN32
    // A directory's entry whose link ends at the report's name.
    std::filesystem::create_directory(directory / "in");
    // Resolved from in/, so it ends at victim.txt in the scratch directory. The message must name
    // the link, as that is the input found in the folder.
    std::filesystem::create_symlink("../victim.txt", directory / "in" / "linked.json");
    const std::string linked = (std::filesystem::path(path_of("in")) / "linked.json").string();
    cases.push_back(
        {{path_of("in")}, "victim", "", "report \"" + victim + "\" and the input \"" + linked});
#endif
    for (const clash_case& c : cases) {
        SCOPED_TRACE(c.report);
        const outcome result = draw(c.inputs, c.report, c.baseline);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "morvanic-benchmark: the " + c.message +
                                  "\" are the same file; give them different names\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_bytes(victim), victim_bytes);
        // The .html name clashes with nothing, yet it must not appear either: the report is
        // refused as a whole.
        EXPECT_FALSE(std::filesystem::exists(directory / "victim.html"));
    }

    // A report in an input directory is no input: the directory stands for its *.json files.
    copy_of("alpha.json", "in/alpha.json");
    // Removing a file that is not there is no error, so this line also serves Windows, where the
    // link was never made.
    std::filesystem::remove(directory / "in" / "linked.json");
    // The second round finds the report of the first one next to alpha.json, and must still count
    // one machine and warn of nothing.
    for (int round = 0; round < 2; ++round) {
        const outcome result = draw({path_of("in")}, "in/alpha");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("1 machine"), std::string::npos) << result.out;
    }
}

TEST(FleetOptions, AnOptionOfARunGivenWithReportIsRefusedNotIgnored) {
    struct refused_case {
        std::vector<const char*> arguments;
        std::string option; // the first option of a run among them
    };
    // The options stand before and after --report, since their order must not matter. With two
    // options of a run, as in "-c note --report d -j 2", the first one is named; -o is passed over
    // because a report uses it too.
    const refused_case cases[] = {
        {{"--report", "d", "-t", "1"}, "-t"},
        {{"-c", "note", "--report", "d", "-j", "2"}, "-c"},
        {{"--report", "d", "-o", "f", "--export-json", "r.json"}, "--export-json"},
        {{"--report", "d", "--results-dir", "out"}, "--results-dir"},
        {{"--report", "d", "--repeat", "3"}, "--repeat"},
        {{"-w", "--report", "d"}, "-w"},
        {{"--report", "d", "--isa", "auto"}, "--isa"},
        {{"--report", "d", "--no-progress"}, "--no-progress"},
    };
    for (const refused_case& c : cases) {
        std::vector<const char*> argv = {"morvanic-benchmark"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const parse_outcome outcome = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(outcome.action, parse_action::bad_input);
        EXPECT_EQ(outcome.error,
                  "option " + c.option + " is for a run, and --report runs nothing; leave it out");
    }
    // The options the report uses, and a run's options without --report, stay as they were.
    const char* report[] = {"morvanic-benchmark", "--report", "d", "-o", "f",
                            "--fail-below",       "0.9"};
    // The 7 is the number of elements in the array, program name included; change it along with
    // the arguments.
    EXPECT_EQ(parse_options(7, report).action, parse_action::fleet_report);
    const char* run[] = {"morvanic-benchmark", "-t", "1", "-c", "note", "-o", "f"};
    EXPECT_EQ(parse_options(7, run).action, parse_action::run);
}

// The keys that decide which file of a machine counts, which is its earlier result and which
// machines share a reference: only as this program writes them.
TEST_F(HostileFleetInput, AStartTimeOrArchitectureNotAsTheProgramWritesThemLeavesTheFileOut) {
    // The end of the message, shared by the cases; the value as it stands in the file comes before
    // it.
    const std::string time_reason = " is not a UTC time as this program writes it, such as "
                                    "\"2026-12-18T05:33:37Z\"";
    const std::string architecture_reason =
        " is none this program is built for (x86-64 or aarch64)";
    // An empty time and an absent one give the same reason. Other spellings of a valid moment are
    // refused too: an offset of +00:00, a space for the T, small letters. The date must also
    // exist: 29 February is refused in 2026 and read in 2028, a leap year, and hour 24 is refused
    // where 23:59:59 is read.
    const struct {
        std::string replaced;
        std::string by;
        std::string reason; // empty: read
    } cases[] = {
        {"\"2026-12-17T08:01:30Z\"", "\"\"", "run.start_time is missing"},
        {"\"start_time\": \"2026-12-17T08:01:30Z\",", "", "run.start_time is missing"},
        {"2026-12-17T08:01:30Z", "!", "run.start_time \"!\"" + time_reason},
        {"2026-12-17T08:01:30Z", "zzzz", "run.start_time \"zzzz\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2026-12-17T08:01:30+00:00",
         "run.start_time \"2026-12-17T08:01:30+00:00\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2026-12-17 08:01:30Z",
         "run.start_time \"2026-12-17 08:01:30Z\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2026-12-17t08:01:30z",
         "run.start_time \"2026-12-17t08:01:30z\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2026-02-29T08:01:30Z",
         "run.start_time \"2026-02-29T08:01:30Z\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2026-12-17T24:00:00Z",
         "run.start_time \"2026-12-17T24:00:00Z\"" + time_reason},
        {"2026-12-17T08:01:30Z", "2028-02-29T23:59:59Z", ""},
        {"\"host\": \"login1\"", "\"host\": \"login1\", \"architecture\": \"\"",
         "machine.architecture \"\"" + architecture_reason},
        {"\"host\": \"login1\"", "\"host\": \"login1\", \"architecture\": \"arm64\"",
         "machine.architecture \"arm64\"" + architecture_reason},
        {"\"host\": \"login1\"", "\"host\": \"login1\", \"architecture\": \"x86-64\\u001b\"",
         "machine.architecture \"x86-64\\u001b\"" + architecture_reason},
        {"\"host\": \"login1\"", "\"host\": \"login1\", \"architecture\": \"aarch64\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        // Each case overwrites the same file, so nothing of the case before is left in it.
        const std::string file = copy_of("node-2.json", "case.json", c.replaced, c.by);
        std::string reason;
        // Both sides of the result are checked: a refused file gives its reason, and a file that
        // is read leaves the reason empty.
        EXPECT_EQ(read_fleet_entry(file, &reason).has_value(), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
    }
}

// A copy of a slow machine's file with a forged start time and a good score must not hide it.
TEST_F(HostileFleetInput, AFileWithAForgedStartTimeNeverSupersedesTheMachinesRealFile) {
    // The real file scores 30.0, far below the others, and is the one that has to be judged.
    const std::string slow = copy_of("node-2.json", "in/n2.json", "\"overall_result\": 100.0",
                                     "\"overall_result\": 30.0");
    std::string forged = read_bytes(slow);
    // The lengths are those of the replaced texts: 20 characters for the time, 22 for the key with
    // 30.0. As text, "zzzz" sorts after any time that starts with a digit, so a plain comparison
    // would take the forged file for the newest.
    forged.replace(forged.find("2026-12-17T08:01:30Z"), 20, "zzzz");
    forged.replace(forged.find("\"overall_result\": 30.0"), 22, "\"overall_result\": 98.0");
    std::ofstream(directory / "in" / "n2-copy.json", std::ios::binary) << forged;
    // Two more machines of n2's processor model: a group of two would be too small to judge.
    copy_of("alpha.json", "in/alpha.json");
    copy_of("alpha.json", "in/beta.json", "\"host\": \"alpha\"", "\"host\": \"beta\"");
    fleet_request request;
    request.inputs = {path_of("in")};
    request.report_name = path_of("fleet");
    request.fail_below = 0.9;
    const outcome result = draw(request);
    // Status 1 says that a machine failed. The forged copy is left out with a warning, which alone
    // would not change the status.
    EXPECT_EQ(result.status, 1) << result.err;
    // As the program names the files it found in a folder: with the system's separator.
    const std::string copy = (directory / "in" / "n2-copy.json").string();
    const std::string real = (directory / "in" / "n2.json").string();
    EXPECT_NE(
        result.err.find(left_out(copy, "run.start_time \"zzzz\" is not a UTC time as this "
                                       "program writes it, such as \"2026-12-18T05:33:37Z\"")),
        std::string::npos)
        << result.err;
    // A ratio of 0.29 for 30.0 puts the reference a little above 100. Against that, the 98.0 of
    // the copy would be about 0.95 and pass the limit of 0.9, so this line shows which file was
    // judged.
    EXPECT_NE(result.err.find("fails: n2 \"" + real + "\" ratio 0.29"), std::string::npos)
        << result.err;
}

// An earlier result with a score of 0 or none shows nothing about the machine: it is named, and
// the machine is judged as one without an earlier result, never below it.
TEST_F(HostileFleetInput, AnEarlierResultWithoutAScoreIsNamedAndNeverFailsTheMachine) {
    copy_of("node-2.json", "now/n2.json");
    for (const auto& [name, score] : {std::pair{"zero", "0.0"}, std::pair{"null", "null"}}) {
        // Dated a day before the current file, so that the score is the only thing that keeps
        // these from being used as earlier results.
        const std::string file = copy_of("node-2.json", std::string("old/") + name + ".json",
                                         "2026-12-17T08:01:30Z", "2026-12-16T08:00:00Z");
        std::string text = read_bytes(file);
        // The 23 characters are the key with its 100.0. The score is put in as bare text, so
        // "null" becomes a JSON null and not a string.
        text.replace(text.find("\"overall_result\": 100.0"), 23,
                     std::string("\"overall_result\": ") + score);
        std::ofstream(file, std::ios::binary) << text;
    }
    fleet_request request;
    request.inputs = {path_of("now")};
    // Given in this order, which is also the order of the two warnings expected below.
    request.previous_inputs = {path_of("old/null.json"), path_of("old/zero.json")};
    request.report_name = path_of("fleet");
    request.fail_below_previous = 0.9;
    request.verdict_file = path_of("verdict.json");
    const outcome result = draw(request);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              left_out(path_of("old/null.json"),
                       "an earlier result with no overall result, nothing to compare with") +
                  left_out(path_of("old/zero.json"), "an earlier result whose overall result "
                                                     "is 0.000, nothing to compare with"));
    const std::string verdicts = read_bytes(directory / "verdict.json");
    // The verdict file shows that the machine was judged as having no earlier result; status 0
    // alone would also fit a pass.
    EXPECT_NE(verdicts.find("\"verdict\": \"no-previous\""), std::string::npos) << verdicts;
    EXPECT_NE(verdicts.find("\"previous\": null"), std::string::npos) << verdicts;
}

// The lock file lies in the report's folder under a fixed name, so a verdict file of that name
// clashes even though the user never named the lock.
TEST_F(HostileFleetInput, AVerdictFileNamedLikeTheReportsLockFileIsRefused) {
    fleet_request request;
    request.inputs = {copy_of("node-2.json", "n2.json")};
    request.report_name = path_of("fleet");
    request.verdict_file = path_of("morvanic-benchmark.lock");
    const outcome result = draw(request);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "morvanic-benchmark: the reports' lock file \"" +
                              path_of("morvanic-benchmark.lock") + "\" and the verdict file \"" +
                              path_of("morvanic-benchmark.lock") +
                              "\" are the same file; give them different names\n");
    EXPECT_FALSE(report_written());
    // The refusal leaves nothing behind under the shared name, neither a lock nor a verdict file.
    EXPECT_FALSE(std::filesystem::exists(directory / "morvanic-benchmark.lock"));
}

#ifdef _WIN32
TEST_F(HostileFleetInput, AReportNamedLikeAWindowsDeviceIsRefusedBeforeAnyInputIsRead) {
    const std::string device_text = "\" is the name of a device on Windows\n";
    // Device names count in capitals or small letters, in a subfolder and with an extension:
    // "lpt1.x" becomes "lpt1.x.html" and is still refused.
    for (const char* report : {"CON", "nul", "aux", "sub\\com1", "lpt1.x"}) {
        SCOPED_TRACE(report);
        fleet_request request;
        request.inputs = {path_of("missing.json")}; // would be named if it were read
        // Used as it stands, without the scratch directory, so that the expected message can be
        // built from the bare name.
        request.report_name = report;
        scratch_file out;
        scratch_file err;
        EXPECT_EQ(draw_fleet_report(request, out.get(), err.get()), 1);
        const std::string html = std::string(report) + ".html";
        // The part after the last backslash: "sub\com1.html" gives "com1.html". Without a
        // backslash the search returns npos, adding 1 wraps to 0, and the whole name is kept.
        const std::string component = html.substr(html.find_last_of('\\') + 1);
        EXPECT_EQ(err.contents(), "morvanic-benchmark: cannot write report \"" + html + "\": \"" +
                                      component + device_text);
        EXPECT_EQ(out.contents(), "");
    }
}

#endif
