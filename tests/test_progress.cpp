// The in-place progress line: the exact bytes it writes and what a console then shows.

#include "app/progress.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a console line shows after these bytes: a carriage return moves back to the first
// column, every other character overwrites the column under the cursor.
std::string console_line(const std::string& bytes) {
    std::string screen;
    std::size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
            continue;
        }
        // Characters not overwritten stay on screen: after "ab", a carriage return and "c", the
        // line shows "cb". That is how leftovers of a longer line become visible to the tests.
        if (column < screen.size()) {
            screen[column] = c;
        } else {
            screen.push_back(c);
        }
        ++column;
    }
    return screen;
}

std::string without_trailing_spaces(std::string text) {
    // For text made only of spaces the search returns npos, and adding 1 wraps it to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Each test gets a new file and a new printer, so the length stored by one test cannot reach
// another. The file may fail to open, hence the null check at the start of the tests.
class ProgressPrinter : public ::testing::Test {
  protected:
    scratch_file out;
    progress_printer printer;
};

} // namespace

TEST_F(ProgressPrinter, FirstCallBlanksOneColumnThenWritesTheBracketedLine) {
    ASSERT_NE(out.get(), nullptr);
    print_progress_to(out.get(), printer, 1, "Manual | Non optimized | Run 1/3");
    EXPECT_EQ(out.contents(), "\r \r[  1%] - Manual | Non optimized | Run 1/3");
    // The stored length counts the carriage return too.
    EXPECT_EQ(printer.last_length, 1 + 41);
}

// "[ 16%] - Quad core" has 18 characters and the carriage return makes 19, so the second call
// writes 19 spaces. "[ 99%] - Multi" gives 14 + 1 = 15 for the third.
TEST_F(ProgressPrinter, EachCallBlanksAsManyColumnsAsThePreviousCallWrote) {
    ASSERT_NE(out.get(), nullptr);
    print_progress_to(out.get(), printer, 16, "Quad core");
    print_progress_to(out.get(), printer, 99, "Multi");
    print_progress_to(out.get(), printer, 100, "Done!");
    EXPECT_EQ(out.contents(), "\r \r[ 16%] - Quad core"
                              "\r" +
                                  std::string(19, ' ') +
                                  "\r[ 99%] - Multi"
                                  "\r" +
                                  std::string(15, ' ') + "\r[100%] - Done!");
    EXPECT_EQ(printer.last_length, 15);
}

TEST_F(ProgressPrinter, ShorterLineAfterALongerOneLeavesNothingOfTheLongerVisible) {
    ASSERT_NE(out.get(), nullptr);
    print_progress_to(out.get(), printer, 42,
                      "Single core | Optimized | Run 3/3 | Kernel 2/24 | ICCG excerpt "
                      "(Incomplete Cholesky Conjugate Gradient)");
    print_progress_to(out.get(), printer, 100, "Done!");
    std::string shown = console_line(out.contents());
    // The blanks that wiped the longer line are still part of the simulated screen, so they are
    // stripped before comparing.
    EXPECT_EQ(without_trailing_spaces(shown), "[100%] - Done!");
}

TEST_F(ProgressPrinter, PercentageIsRightAlignedInThreeColumns) {
    const struct {
        int percent;
        const char* expected;
    } cases[] = {{0, "[  0%] - x"}, {7, "[  7%] - x"}, {50, "[ 50%] - x"}, {100, "[100%] - x"}};
    for (const auto& c : cases) {
        // A new file and printer for each case keep the blanks of a previous line out of the
        // expected text.
        scratch_file file;
        progress_printer fresh;
        ASSERT_NE(file.get(), nullptr);
        print_progress_to(file.get(), fresh, c.percent, "x");
        EXPECT_EQ(console_line(file.contents()), c.expected) << c.percent;
    }
}

// The first printer has stored 29 by now (28 characters and the carriage return). If the length
// were shared, the second file would start with 29 spaces instead of one.
TEST_F(ProgressPrinter, PrintersKeepTheirOwnLength) {
    ASSERT_NE(out.get(), nullptr);
    progress_printer other;
    print_progress_to(out.get(), printer, 5, "a long line of text");
    scratch_file second;
    ASSERT_NE(second.get(), nullptr);
    print_progress_to(second.get(), other, 5, "b");
    EXPECT_EQ(second.contents(), "\r \r[  5%] - b");
}
