#pragma once
// How wide a text is on a terminal or in a fixed-width file, and a text cut to a width, so
// that columns of texts from files line up and one long text cannot widen every row.

#include <cstddef>
#include <string>
#include <string_view>

// Columns of a UTF-8 text in a fixed-width font: two for an East Asian wide or fullwidth
// character (CJK ideographs, kana, hangul, fullwidth forms, most emoji), none for a combining
// mark or a zero-width character, one for anything else (a byte that is not valid UTF-8 too).
std::size_t display_width(std::string_view text);

// The text as it is when it fits in width columns, else its longest beginning that fits in
// width - 1 columns followed by "…" (never a character cut in half). width 0 gives "".
std::string cut_to_width(std::string_view text, std::size_t width);
