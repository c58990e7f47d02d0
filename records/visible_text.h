#pragma once
// Text that came from a file, made safe to print on a terminal or into a report: nothing in
// it can move the cursor, erase or hide a line, set a window title, end a C string early or
// reorder what follows it.

#include <string>
#include <string_view>

// The text with every character that a terminal or a text display would act on written out
// as an escape instead: the C0 controls (NUL, ESC, CR, LF, TAB, ...), DEL and the C1
// controls (U+0080 to U+009F) as \u001b, \u0000, \u009b and so on, as JSON spells them;
// the bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and the
// line and paragraph separators (U+2028, U+2029) likewise. A byte that is not part of valid
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a surrogate) shows as
// \xNN, so a \u escape always means a character of the text and \x a broken byte. Everything
// else is kept, a backslash too (Windows file names are full of them), so a text that spells
// an escape itself reads the same as the escaped character: harmless, as nothing reaches the
// terminal as a control.
std::string visible_text(std::string_view text);
