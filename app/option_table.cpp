#include "app/option_table.h"

namespace {

const known_option table[] = {
    {"-o", 1},
    {"-c", 1},
    {"-j", 1},
    {"-t", 1},
    {"-w", 0},
    {"--mode", 1},
    {"-h", 0},
    {"--help", 0},
    {"--export-json", 1},
    {"--repeat", 1},
    {"--isa", 1},
    {"--compare", 2},
    {"--version", 0},
    {"--results-dir", 1},
    {"--no-progress", 0},
    {"--label", 1},
    // --report takes every argument up to the next option; at least one.
    {"--report", 1},
    {"--baseline", 1},
    {"--fail-below", 1},
    {"--fail-on", 1},
    {"--group-by", 1},
    {"--previous", 1},
    {"--fail-below-previous", 1},
    {"--verdict", 1},
};

} // namespace

const std::span<const known_option> known_options(table);

const known_option* find_known_option(std::string_view argument) {
    for (const known_option& option : known_options) {
        if (argument == option.name) {
            return &option;
        }
    }
    return nullptr;
}
