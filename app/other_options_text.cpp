// The help after the usage text: the options the seven original lines leave out.

#include "app/option_table.h"
#include "app/options.h"

#include <algorithm>
#include <string>

namespace {

// The headings come out in this order. A row without a usage line whose group is missing here
// would be left out of the text, though its name would still widen the column.
constexpr option_group groups[] = {option_group::running, option_group::results_files,
                                   option_group::comparing, option_group::fleet_report,
                                   option_group::other};

// Names and values wider than this are followed by two spaces instead of the column.
constexpr std::size_t MAX_NAME_COLUMN = 30;

std::string name_and_values(const option_row& row) {
    const std::string values = help_values(row);
    return values.empty() ? row.name : row.name + (" " + values);
}

} // namespace

std::string other_options_text() {
    std::size_t column = 0;
    // The width is taken over every group before any line is built, so the help texts line up
    // across headings.
    for (const option_row& row : option_rows) {
        if (row.usage_line == nullptr) {
            column = std::max(column, std::min(name_and_values(row).size(), MAX_NAME_COLUMN));
        }
    }
    std::string text = "Other options:\n";
    for (const option_group group : groups) {
        bool heading = false;
        for (const option_row& row : option_rows) {
            if (row.usage_line != nullptr || row.help.group != group) {
                continue;
            }
            // The heading waits for the first row of its group, so a group without rows prints
            // none.
            if (!heading) {
                text += std::string(" ") + option_group_title(group) + ":\n";
                heading = true;
            }
            std::string line = "   " + name_and_values(row);
            line.append(line.size() < column + 3 ? column + 3 - line.size() : 0, ' ');
            line += "  ";
            line += row.help.text;
            if (row.help.default_value != nullptr) {
                line += std::string(" [default ") + row.help.default_value + "]";
            }
            text += line + "\n";
        }
    }
    text += "Every option in full: man morvanic-benchmark, or README.md beside the program.\n";
    return text;
}
