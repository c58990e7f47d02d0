#pragma once
// Texts from results files, made safe to show: through visible_text (control characters as
// "\u001b", bytes that are not UTF-8 as "\xff"), the noncharacters U+FFFE and U+FFFF as U+FFFD,
// and for a page the markup characters as character references, so that the text is valid in
// HTML and in XML alike.

#include <string>
#include <string_view>

// Appends text for a terminal or a text file.
void append_shown_text(std::string& out, std::string_view text);

// Appends text for an HTML or XML element's content or a quoted attribute value.
void append_markup_text(std::string& out, std::string_view text);

std::string shown_text(std::string_view text);
std::string markup_text(std::string_view text);
