// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The introduction and the notes screens, with their menus.
#include <array>
#include <span>
#include <string_view>

#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak {

// Draws the introduction and reads keys until one of E, F, Q; F shows the
// notes. Returns with "E" or "B" in CHOICE; Q ends the program.
void INTRODUCTION(Console& con, CaseData& cd);

// Draws the notes screen and reads keys until one of B, E, Q. Returns with
// "E" or "B" in CHOICE; Q ends the program.
void COMMENTS(Console& con, CaseData& cd);

// The fixed texts of both screens, kept as tables of lines (one string per
// screen row) so that their rows and widths can be checked.
namespace screen_text {

// Title bar, row 1; stays within 79 characters so that the one-row bar never scrolls.
extern const std::string_view TITLE;
// Heading band, row 3.
extern const std::string_view HEADING;
// Prompt bar, row 25, of each screen (60 characters).
extern const std::string_view INTRO_MENU;
extern const std::string_view NOTES_MENU;

// One paragraph of a text area: the screen row of its first line and its
// lines, each at most 80 characters. Paragraphs are separated by one empty row.
struct Paragraph {
    int first_row;
    std::span<const std::string_view> lines;
};

extern const std::array<Paragraph, 4> INTRO_PARAGRAPHS;  // text area rows 5 to 23
extern const std::array<Paragraph, 4> NOTES_PARAGRAPHS;  // text area rows 1 to 23

}  // namespace screen_text

}  // namespace coaxleak
