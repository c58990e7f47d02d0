// The real program against names and runs that would lose or mix up its output: outputs that
// name one file, names the system cannot have, and runs that replace the same report pair at
// the same time.

#include "platform/guarded_files.h"
#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The page and text report of a pair carry the comment of the run that wrote them.
std::string comment_of_page(const std::string& page) {
    const std::string mark = "<td colspan=\"4\">";
    // Starts at the label cell so that an earlier cell with the same markup is not taken. If the
    // label is missing, the inner search yields npos, the outer search then finds nothing either,
    // and the result is empty.
    const std::size_t at = page.find(mark, page.find("<td>Comment</td>"));
    // Six characters hold "waited" whole. The shorter "run-0" comes back as "run-0<", with the
    // start of the closing tag.
    return at == std::string::npos ? "" : page.substr(at + mark.size(), 6);
}

std::string comment_of_text(const std::string& text) {
    const std::string mark = "Comment            - ";
    const std::size_t at = text.find(mark);
    // Also six characters, but after a five-character comment the sixth belongs to the line
    // ending, not to a tag. Callers that compare page and text must cut both to the comment's
    // length.
    return at == std::string::npos ? "" : text.substr(at + mark.size(), 6);
}

int temporaries_in(const std::filesystem::path& directory) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        // The comparison adds one for a match and zero otherwise. Subdirectories are not searched,
        // and while a program is running the count is only a snapshot.
        count += entry.path().extension() == ".tmp";
    }
    return count;
}

} // namespace

TEST_F(EndToEnd, OutputsNamingOneFileAreRefusedBeforeAnythingRuns) {
    const std::string r = report_name();
    const std::string lock = utf8_of(directory / "morvanic-benchmark.lock");
    // `first` and `second` stop before their closing quotation mark, which the expected message
    // below supplies. The cases let the results file collide with the text report, with the page
    // through a "./" spelling, and with the lock file that the user never named.
    const struct {
        std::string arguments;
        std::string first;
        std::string second;
    } cases[] = {
        {"-o " + in_quotes(r) + " --export-json " + in_quotes(r + ".txt"), "report \"" + r + ".txt",
         "results file \"" + r + ".txt"},
        {"-o " + in_quotes(r) + " --export-json " + in_quotes(utf8_of(directory / "." / "r.html")),
         "report \"" + r + ".html", "results file \"" + utf8_of(directory / "." / "r.html")},
        {"-o " + in_quotes(r) + " --export-json " + in_quotes(lock),
         "lock file of the reports \"" + lock, "results file \"" + lock},
#ifdef _WIN32
        {"-o " + in_quotes(r) + " --export-json " + in_quotes(r + ".TXT"), "report \"" + r + ".txt",
         "results file \"" + r + ".TXT"},
#endif
    };
    for (const auto& c : cases) {
        const program_result result = run("-t 0 -j 1 " + c.arguments);
        // Status 2 marks a refusal of the arguments themselves, unlike the status 1 expected for
        // names that cannot be written.
        EXPECT_EQ(result.exit_status, 2) << c.arguments;
        EXPECT_EQ(result.out, "") << c.arguments;
        EXPECT_EQ(result.err, "morvanic-benchmark: the " + c.first + "\" and the " + c.second +
                                  "\" are the same file; give them different names\n");
    }
    // Neither a lock file nor a staged report may have been left behind by the refused runs.
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, NamesTheSystemCannotHaveAreRefusedBeforeTheFirstJobWithTheirReason) {
    // A single component of 300 characters, beyond the 255 that common file systems allow. The
    // reports add ".html" to it, and the page is the one named in the error.
    const std::string long_name = utf8_of(directory / std::string(300, 'n'));
#ifdef _WIN32
    const std::string too_long =
        std::strerror(ENAMETOOLONG) + std::string(" (a name in a path may have 255 characters)");
#else
    const std::string too_long = std::strerror(ENAMETOOLONG);
#endif
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"-o " + in_quotes(long_name),
         "cannot write report \"" + long_name + ".html\": " + too_long},
        {"-o " + in_quotes(report_name()) + " --export-json " + in_quotes(long_name),
         "cannot write results file \"" + long_name + "\": " + too_long},
#ifdef _WIN32
        {"-o CON",
         "cannot write report \"CON.html\": \"CON.html\" is the name of a device on Windows"},
        {"-o aux",
         "cannot write report \"aux.html\": \"aux.html\" is the name of a device on Windows"},
        {"-o " + in_quotes(utf8_of(directory / "COM1")),
         "cannot write report \"" + utf8_of(directory / "COM1") +
             ".html\": \"COM1.html\" is the name of a device on Windows"},
        {"-o " + in_quotes(report_name()) + " --export-json " +
             in_quotes(utf8_of(directory / "nul.txt")),
         "cannot write results file \"" + utf8_of(directory / "nul.txt") +
             "\": \"nul.txt\" is the name of a device on Windows"},
#endif
    };
    for (const auto& c : cases) {
        const program_result result = run("-j 1 " + c.arguments);
        EXPECT_EQ(result.exit_status, 1) << c.arguments;
        EXPECT_EQ(result.err, "morvanic-benchmark: " + c.error + "\n");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The run may print its parameters before the refusal, but no carriage return, which
        // would belong to a progress line.
        EXPECT_EQ(result.out.rfind("Running benchmark_params:\n", 0), 0u) << result.out;
        EXPECT_EQ(result.out.find('\r'), std::string::npos) << "a progress line: " << result.out;
    }
    EXPECT_TRUE(directory_is_empty());
}

TEST_F(EndToEnd, AReportPairIsReplacedOnlyWhileItsLockIsHeld) {
    // With the lock held here, the run stages both reports and then waits; the old pair
    // stays whole until the lock is released.
    std::ofstream(directory / "r.html", std::ios::binary) << "old page";
    std::ofstream(directory / "r.txt", std::ios::binary) << "old text";
    platform::file_lock lock;
    // These assertions come before the thread starts. A failing ASSERT returns from the test, and
    // destroying a thread that has not been joined would terminate the whole test program.
    ASSERT_EQ(lock.open(utf8_of(directory / "morvanic-benchmark.lock")), 0);
    ASSERT_EQ(lock.acquire(std::chrono::milliseconds(0)), 0);

    // Atomic because the polling loop reads it while the thread may be writing it. `result` has no
    // such protection and is read only after the join.
    std::atomic<bool> done{false};
    program_result result;
    std::thread program([&] {
        result = run("-t 0 -j 1 -c waited -o " + in_quotes(report_name()));
        done = true;
    });
    // Two temporaries mean that the page and the text are both staged. Watching `done` as well
    // ends the loop when the program exits early, which would otherwise be polled for ever.
    while (!done && temporaries_in(directory) < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(done) << "the run replaced the reports without the lock";
    // The old contents have to be read before the release below; after it, the run may replace
    // them at any moment.
    EXPECT_EQ(read_bytes(directory / "r.html"), "old page");
    EXPECT_EQ(read_bytes(directory / "r.txt"), "old text");
    // Releasing must come before joining, because the thread ends only when the program does, and
    // the program is waiting for this lock.
    lock.release();
    program.join();

    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(comment_of_page(read_bytes(directory / "r.html")), "waited");
    // Only messages starting with "cannot" are ruled out, so other text on the error stream does
    // not fail the test.
    EXPECT_EQ(result.err.find("morvanic-benchmark: cannot"), std::string::npos) << result.err;
    EXPECT_EQ(comment_of_text(read_bytes(directory / "r.txt")), "waited");
    EXPECT_EQ(temporaries_in(directory), 0);
}

TEST_F(EndToEnd, TwoRunsWritingTheSameReportsLeaveBothFilesOfOneRun) {
    // The first round starts without a pair and the second replaces the one left by the first, so
    // both situations are raced.
    for (int round = 0; round < 2; ++round) {
        program_result results[2];
        std::thread runs[2];
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // Everything else is captured by reference and outlives them, since they are joined
            // within the round, and each thread writes only its own result.
            runs[i] = std::thread([&, i] {
                results[i] =
                    run("-t 0 -j 1 -c run-" + std::to_string(i) + " -o " + in_quotes(report_name()),
                        {}, std::to_string(i));
            });
        }
        for (std::thread& finished : runs) {
            finished.join();
        }
        for (const program_result& result : results) {
            // Both runs must succeed: the one that gets the lock later waits and then replaces the
            // pair, instead of failing.
            EXPECT_EQ(result.exit_status, 0) << result.err;
        }
        const std::string page = comment_of_page(read_bytes(directory / "r.html"));
        EXPECT_TRUE(page == "run-0<" || page == "run-1<") << page;
        // Either run may come last, but page and text must name the same one. Five characters
        // cover "run-0" or "run-1" and leave out the sixth, which is "<" in the page and part of
        // the line ending in the text.
        EXPECT_EQ(page.substr(0, 5), comment_of_text(read_bytes(directory / "r.txt")).substr(0, 5))
            << "round " << round;
        EXPECT_EQ(temporaries_in(directory), 0);
    }
}

namespace {

const std::filesystem::path fleet_data =
    std::filesystem::path(MORVANIC_REFERENCE_DATA_DIR) / "fleet";

// The first row of a fleet report's table and its twin in the page: the label of its one
// machine.
std::string machine_of_table(const std::string& text) {
    // The leading newline ties the match to a heading at the start of a line. `row` is the newline
    // that ends the heading, so the label starts one character later and runs to the next space:
    // with `row` at 20 and the space at 26, five characters from 21 are taken, as in "alpha".
    // Without a heading, `at + 1` wraps to 0, and the check below discards whatever that search
    // found.
    const std::size_t at = text.find("\nMachine ");
    const std::size_t row = text.find('\n', at + 1);
    return at == std::string::npos || row == std::string::npos
               ? ""
               : text.substr(row + 1, text.find(' ', row + 1) - row - 1);
}

bool page_names(const std::string& page, const std::string& label) {
    // The brackets demand that the label is the whole text of an element, so a short label such as
    // "n2" does not match inside a longer word.
    return page.find(">" + label + "<") != std::string::npos;
}

} // namespace

TEST_F(EndToEnd, AFleetReportPairIsReplacedOnlyWhileTheReportsLockIsHeld) {
    std::ofstream(directory / "r.html", std::ios::binary) << "old page";
    std::ofstream(directory / "r.txt", std::ios::binary) << "old text";
    platform::file_lock lock;
    // The same lock name as for benchmark reports, so a fleet report and a benchmark run that
    // write to one directory also keep out of each other's way.
    ASSERT_EQ(lock.open(utf8_of(directory / "morvanic-benchmark.lock")), 0);
    ASSERT_EQ(lock.acquire(std::chrono::milliseconds(0)), 0);

    std::atomic<bool> done{false};
    program_result result;
    std::thread program([&] {
        result = run("--report " + in_quotes(utf8_of(fleet_data / "alpha.json")) + " -o " +
                     in_quotes(report_name()));
        done = true;
    });
    // Ends once both reports are staged or the program has exited; in the second case the
    // expectation below fails instead of the loop hanging.
    while (!done && temporaries_in(directory) < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(done) << "the report replaced its pair without the lock";
    EXPECT_EQ(read_bytes(directory / "r.html"), "old page");
    EXPECT_EQ(read_bytes(directory / "r.txt"), "old text");
    // The program can finish only after this, so the join has to follow.
    lock.release();
    program.join();

    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(machine_of_table(read_file(directory / "r.txt")), "alpha");
    EXPECT_TRUE(page_names(read_bytes(directory / "r.html"), "alpha"));
    EXPECT_EQ(temporaries_in(directory), 0);
}

TEST_F(EndToEnd, TwoFleetReportsWritingTheSamePairLeaveBothFilesOfOne) {
    const std::string inputs[2] = {utf8_of(fleet_data / "alpha.json"),
                                   utf8_of(fleet_data / "node-2.json")};
    // Matched to `inputs` by index. The second label differs from its file name, so the file name
    // cannot stand in for it.
    const std::string labels[2] = {"alpha", "n2"};
    for (int round = 0; round < 3; ++round) {
        program_result results[2];
        std::thread reports[2];
        for (int i = 0; i < 2; ++i) {
            reports[i] = std::thread([&, i] {
                results[i] =
                    run("--report " + in_quotes(inputs[i]) + " -o " + in_quotes(report_name()), {},
                        std::to_string(i));
            });
        }
        for (std::thread& finished : reports) {
            finished.join();
        }
        for (const program_result& result : results) {
            EXPECT_EQ(result.exit_status, 0) << result.err;
        }
        const std::string text_machine = machine_of_table(read_file(directory / "r.txt"));
        // Stops here if the table gave no known label. An empty one would make the page check look
        // for "><", which adjoining tags can satisfy on their own.
        ASSERT_TRUE(text_machine == labels[0] || text_machine == labels[1]) << text_machine;
        EXPECT_TRUE(page_names(read_bytes(directory / "r.html"), text_machine))
            << "round " << round;
        EXPECT_EQ(temporaries_in(directory), 0);
    }
}

TEST_F(EndToEnd, TheCommentReachesBothReportsThroughTheVisibleTextRule) {
    // Broken UTF-8 and a C1 control stay in the comment as escapes; ESC is stored as a space.
#ifdef _WIN32
    const std::string comment = "ok\xc2\x9b"
                                "2J \xe2\x80\xae"
                                "end";
    const std::string shown = "ok\\u009b2J \\u202eend";
    const std::string argument = in_quotes(comment);
#else
    // Bytes FE and FF never occur in UTF-8, C3 lacks its continuation byte before the parenthesis,
    // and E2 82 is a three-byte sequence cut short. The closing C2 9B is valid and encodes the
    // control U+009B.
    const std::string comment = "ok\xff\xfe\xc3(\xe2\x82 \x1b[31mred\xc2\x9b";
    const std::string shown = "ok\\xff\\xfe\\xc3(\\xe2\\x82  [31mred\\u009b";
    // Single quotes make the shell pass the bytes unchanged, which works because the comment
    // contains no single quote.
    const std::string argument = "'" + comment + "'";
#endif
    const program_result result =
        run("-t 0 -j 1 --no-progress -c " + argument + " -o " + in_quotes(report_name()));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    // Including the line ending shows that nothing follows the comment, just as the closing tag
    // does for the page.
    EXPECT_NE(read_bytes(directory / "r.txt").find("Comment            - " + shown + "\r\n"),
              std::string::npos);
    EXPECT_NE(read_bytes(directory / "r.html").find("<td colspan=\"4\">" + shown + "</td>"),
              std::string::npos);
}

#ifndef _WIN32
TEST_F(EndToEnd, AHostNameOfTheLongestLengthLinuxAllowsIsKeptWhole) {
    // A trial run tells whether a separate UTS namespace can be made here. The test depends on
    // one, as it changes the host name and must not change that of the machine.
    if (run_command("unshare --uts true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "skipped: setting a host name of its own needs unshare and the right to "
                        "make a UTS namespace (root)";
    }
    const std::string host = "node-" + std::string(59, 'x'); // 64 characters, as Linux allows
    const std::filesystem::path shared = directory / "shared";
    std::filesystem::create_directory(shared);
    // The program starts only if setting the name succeeded. The whole string is put between
    // single quotes below, so none of its parts may contain one.
    const std::string inner = "hostname " + host + " && exec " + program_command() +
                              " -t 0 -j 1 --no-progress -o " + in_quotes(report_name()) +
                              " --results-dir " + in_quotes(utf8_of(shared));
    // The redirections stand outside the inner shell, so an error from `unshare` or `hostname`
    // also reaches err.txt and is shown if the command fails.
    const std::string command = "unshare --uts sh -c '" + inner + "' >" +
                                in_quotes(utf8_of(directory / "out.txt")) + " 2>" +
                                in_quotes(utf8_of(directory / "err.txt"));
    ASSERT_EQ(run_command(command), 0) << read_bytes(directory / "err.txt");

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        files.push_back(entry.path());
    }
    // Guards the indexing below as well as the count: one run leaves exactly one file in the
    // shared directory.
    ASSERT_EQ(files.size(), 1u);
    // The hyphen right after the name proves that all 64 characters were kept; a name cut to 63
    // would have it one place earlier.
    EXPECT_EQ(utf8_of(files[0].filename()).rfind(host + "-", 0), 0u) << files[0];
    EXPECT_NE(read_bytes(files[0]).find("\"host\": \"" + host + "\""), std::string::npos);
}
#endif
