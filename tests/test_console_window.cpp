// The end of a program whose console window closes with it: when it waits for Enter, and the
// lines it leaves on the window.

#include "app/written_files.h"
#include "platform/console_window.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The decision takes its facts as a plain struct, so situations can be tested without opening such
// a console. The first row meets every condition; the others, apart from the empty one, change a
// single fact, so a failing row points at the condition that was lost.
TEST(ConsoleWindow, WaitsOnlyWhenTheWindowIsTheProgramsAloneAndSomeoneCanReadIt) {
    using platform::console_facts;
    // Started from Explorer: a console of its own, both ends on it, a visible window.
    const console_facts explorer{.attached_processes = 1,
                                 .input_is_console = true,
                                 .output_is_console = true,
                                 .window_visible = true,
                                 .batch_job = false};
    // Designated initialisers must follow the order in which the struct declares its fields; a
    // field left out, such as batch_job in several rows, takes its default.
    const struct {
        const char* name;
        console_facts facts;
        bool waits;
    } cases[] = {
        {"started from Explorer", explorer, true},
        {"started from cmd or PowerShell (the shell shares the console)",
         {.attached_processes = 2,
          .input_is_console = true,
          .output_is_console = true,
          .window_visible = true},
         false},
        {"a shell and a pipeline of several programs",
         {.attached_processes = 4,
          .input_is_console = true,
          .output_is_console = true,
          .window_visible = true},
         false},
        {"no console at all (a GUI parent, a service)", {}, false},
        {"standard input redirected (< file, a pipe)",
         {.attached_processes = 1,
          .input_is_console = false,
          .output_is_console = true,
          .window_visible = true},
         false},
        {"standard output or error redirected (> file)",
         {.attached_processes = 1,
          .input_is_console = true,
          .output_is_console = false,
          .window_visible = true},
         false},
        {"a hidden window (started with SW_HIDE or CREATE_NO_WINDOW)",
         {.attached_processes = 1,
          .input_is_console = true,
          .output_is_console = true,
          .window_visible = false},
         false},
        {"a batch job with a console of its own (a scheduled task, CI, Slurm)",
         {.attached_processes = 1,
          .input_is_console = true,
          .output_is_console = true,
          .window_visible = true,
          .batch_job = true},
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::wait_before_window_closes(c.facts), c.waits) << c.name;
    }
}

#ifndef _WIN32
// This one reads the facts of the real process, and the answer must be no whether or not the test
// runs in a terminal.
TEST(ConsoleWindow, ATerminalNeverClosesWithTheProgram) {
    EXPECT_FALSE(platform::wait_before_window_closes(platform::read_console_facts()));
}
#endif

TEST(ConsoleWindow, ClosingLinesNameTheFilesByFullPathAndWaitForOneLine) {
    scratch_file in;
    scratch_file out;
    ASSERT_NE(in.get(), nullptr);
    ASSERT_NE(out.get(), nullptr);
    // The leading line break plays the part of Enter; the text after it is there to show how far
    // the call reads.
    std::fputs("\nnot read\n", in.get());
    // After writing, the position is at the end of the file, and a stream open for both needs a
    // reposition before it may be read.
    std::rewind(in.get());
    // The second name checks that the path is normalised: "sub/.." cancels out as text, so no
    // directory called sub has to exist.
    name_files_and_wait_for_enter({"r.html", "sub/../r.txt"}, in.get(), out.get());
    const std::filesystem::path here = std::filesystem::current_path();
    // Goes through u8string() so that the expected bytes are UTF-8 whatever the platform's narrow
    // encoding is.
    const auto full = [&](const char* name) {
        const std::u8string text = (here / name).lexically_normal().u8string();
        return std::string(text.begin(), text.end());
    };
    EXPECT_EQ(out.contents(), "\nFiles written:\n  " + full("r.html") + "\n  " + full("r.txt") +
                                  "\nPress Enter to close this window.\n");
    // Enter ends the wait; what follows is left unread.
    EXPECT_EQ(std::fgetc(in.get()), 'n');
}

TEST(ConsoleWindow, ClosingLinesSayWhenNothingWasWrittenAndEndAtTheEndOfInput) {
    scratch_file in;
    scratch_file out;
    ASSERT_NE(in.get(), nullptr);
    ASSERT_NE(out.get(), nullptr);
    // The input file is empty, so the first read meets the end of input. That must end the wait
    // just as Enter does, or a program with nobody typing would hang here.
    name_files_and_wait_for_enter({}, in.get(), out.get());
    EXPECT_EQ(out.contents(), "\nNo file was written.\nPress Enter to close this window.\n");
}
