#include "app/progress.h"

#include "app/standard_output.h"

#include <cerrno>

void print_progress_to(std::FILE* out, progress_printer& printer, int percent, const char* text) {
    // Blank the previous line first: a shorter line must not leave the tail of a longer one.
    // With a stored length of 0 the width is 0, and %c still writes its one space.
    std::fprintf(out, "\r%*c", printer.last_length, ' ');
    printer.last_length = std::fprintf(out, "\r[%3i%%] - %s", percent, text);
    std::fflush(out);
}

void print_progress(void*, int percent, const char* text) {
    // Calls never overlap (one worker reports at a time, then the main thread says "Done!"),
    // so the shared length needs no lock.
    static progress_printer console;
    errno = 0;
    print_progress_to(stdout, console, percent, text);
    note_standard_output_state();
}

void print_repetition_progress(void* user_data, int percent, const char* text) {
    const auto* repetition = static_cast<const repetition_progress*>(user_data);
    char line[512];
    std::snprintf(line, sizeof line, "Repetition %i/%i | %s", repetition->index + 1,
                  repetition->count, text);
    print_progress(nullptr, (repetition->index * 100 + percent) / repetition->count, line);
}
