#pragma once
// The program's command line and console as UTF-8 text, whatever the system's own encoding.

#include <string>
#include <vector>

namespace platform {

// The program's arguments, its name first, in UTF-8. Windows hands main() its arguments in
// the ANSI code page, which loses every character outside it, so there they are read again
// as UTF-16 from the system; elsewhere they are argv as given. May throw std::bad_alloc.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// While an object of this class lives, a Windows console that shows standard output or
// standard error shows the program's UTF-8 text as such (its output code page is UTF-8);
// the console's code page is restored when the object ends or the console interrupts the
// program. Does nothing elsewhere, and nothing when neither stream is a console.
class utf8_console {
  public:
    utf8_console();
    ~utf8_console();
    utf8_console(const utf8_console&) = delete;
    utf8_console& operator=(const utf8_console&) = delete;

  private:
    unsigned int saved_code_page_ = 0; // 0: nothing to restore
};

} // namespace platform
