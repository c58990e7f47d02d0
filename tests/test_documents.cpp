// The manual page as the build makes it from the option table (tests/check-manual-page.sh
// renders it with groff, mandoc and man).

#include "app/manual_page.h"
#include "app/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An option name as the page writes it: every hyphen escaped.
std::string in_roff(const std::string& name) {
    std::string text;
    for (const char c : name) {
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return text;
}

} // namespace

TEST(ManualPage, HasItsSectionsInOrderAndEveryOptionUnderItsGroup) {
    const std::string page = manual_page("9.8.7", "2026-01-02");
    EXPECT_EQ(page.find(".TH MORVANIC\\-BENCHMARK 1 2026-01-02 \"morvanic\\-benchmark 9.8.7\""),
              page.find('\n') + 1);
    std::size_t at = 0;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                                "EXIT STATUS", "ENVIRONMENT", "EXAMPLES", "SEE ALSO"}) {
        const std::size_t found = page.find(std::string("\n.SH ") + section + "\n");
        ASSERT_NE(found, std::string::npos) << section;
        EXPECT_GT(found, at) << section << " out of order";
        at = found;
    }
    const std::size_t options = page.find("\n.SH OPTIONS\n");
    const std::size_t files = page.find("\n.SH FILES\n");
    for (const option_row& row : option_rows) {
        // ".TP" then the tag, its name in bold, in the subsection of its group.
        const std::size_t tag = page.find(".TP\n\\fB" + in_roff(row.name) + "\\fR", options);
        ASSERT_LT(tag, files) << row.name << " is not among the options";
        const std::size_t group = page.rfind("\n.SS ", tag);
        EXPECT_EQ(page.substr(group + 5, page.find('\n', group + 5) - group - 5),
                  option_group_title(row.help.group))
            << row.name;
    }
    // No line a formatter would take for a request by mistake, and no plain hyphen in a tag.
    std::size_t line_start = 0;
    while (line_start < page.size()) {
        const std::string line = page.substr(line_start, page.find('\n', line_start) - line_start);
        EXPECT_NE(line.rfind("'", 0), 0U) << line;
        line_start += line.size() + 1;
    }
}
