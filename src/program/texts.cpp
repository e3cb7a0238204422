// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed texts of the introduction and the notes screens. Every line fills
// exactly one screen row: at most 80 characters, wrapped by hand at word
// boundaries. A line of exactly 80 characters is written without a line end,
// since the console's own wrap already takes the cursor to the next row.
#include "program/screens.h"

namespace coaxleak::screen_text {

// These definitions carry no extern of their own. The extern declarations in screens.h, included
// above, give them external linkage, without which a namespace-scope const stays private to its
// file and screens.cpp would not link. This string is exactly 79 characters, so it has no room to
// grow.
const std::string_view TITLE = " Program name: COAXLEAK.exe      Estimates radiation from a coax feedline braid";
// Seven leading blanks centre the 65 characters of text in the 80-column row, with eight left over
// on the right.
const std::string_view HEADING = "       RADIATION FROM THE OUTER COAXIAL CONDUCTOR OF AN ANTENNA FEEDLINE";
// The letters before the brackets must match the "EFQ" that INTRODUCTION passes to read_choice; a
// letter changed only here would be offered but ignored.
const std::string_view INTRO_MENU = " E(nter data now),  F(urther notes),  Q(uit program) ....   ";
// Goes with the "BEQ" of COMMENTS in the same way. B ends only the notes screen, and INTRODUCTION
// then returns with it in CHOICE.
const std::string_view NOTES_MENU = " E(nter data now),   B(egin again),   Q(uit program) ....   ";

namespace {

// Introduction: why feedline radiation matters, and how the model is built.
constexpr std::string_view INTRO_1[] = {
    "Feedline radiation, caused by unbalanced currents on the line, is usually held",
    "to be undesirable, though at times it can be useful. Its main effect is to",
    "distort the radiation pattern: power may be lost in a wanted direction, and",
    "signals or noise may be picked up from an unwanted one. The question is how much",
    "either matters. An estimate of the strength of feedline radiation before taking",
    "precautions is therefore worthwhile; it may show that none are needed.",
};
// The first line is exactly 80 characters, so write_paragraphs sends no line end after it; one
// character less and it would send one, with the same rows as a result.
constexpr std::string_view INTRO_2[] = {
    "Only a rough estimate is needed, since much of a feedline runs through cluttered",
    "and uncertain surroundings. The program therefore models and analyses the",
    "simplest, worst case: a dipole fed at its centre through a coaxial line.",
};
constexpr std::string_view INTRO_3[] = {
    "The model puts an RF source at the centre of a horizontal dipole of given length",
    "and height. From one side of the source a third conductor runs down to ground",
    "level, where it is grounded through a loss resistor. This conductor stands for",
    "the braid of the coaxial feedline, from the antenna back to the transmitter.",
};
constexpr std::string_view INTRO_4[] = {
    "The program computes, in this order: the three radiation resistances; the input",
    "impedance of each of the three conductors; the three input currents; and last,",
    "the percentage of the total radiated power contributed by each conductor.",
};

// Notes: baluns, the one quantity estimated, and its change with frequency.
constexpr std::string_view NOTES_1[] = {
    "A balun (balanced-to-unbalanced transformer) at the antenna end of the line can",
    "force the currents in its two conductors to be equal and opposite. The line then",
    "radiates little, and the radiation pattern stays undistorted. The program does",
    "not allow for currents induced back onto the line when the line is not led away",
    "from the antenna at right angles.",
};
constexpr std::string_view NOTES_2[] = {
    "Whether a simple dipole needs a balun at all is argued about endlessly among",
    "radio amateurs. The attention falls on radiation from the feedline and on the",
    "ability of the line to pick up signals and noise. Since the arguments rest on",
    "little more than anecdote, they never reach a conclusion.",
};
// The fifth and seventh lines fill all 80 columns, so a single added character there would wrap
// and push the rest down a row.
constexpr std::string_view NOTES_3[] = {
    "There are few figures on the subject, and this program sets out to supply some.",
    "Only one quantity really matters: the fraction of the total radiated power that",
    "is due to the unbalanced current on the feedline. It depends only on the",
    "dimensions of the antenna and on the frequency. Speaking of radiation as coming",
    "from one particular part of a structure is a common misconception, but here that",
    "picture serves a useful purpose. The analysis makes a number of simplifying",
    "assumptions. They are defended on the ground that the uncertainty they add is no",
    "greater than the uncertainty in the details left out of the input data.",
};
constexpr std::string_view NOTES_4[] = {
    "In a given installation the radiation from a coaxial feedline can vary widely",
    "with frequency, and random resonances occur. A resonance that falls inside an",
    "amateur band can be moved out of it by changing the length of the feedline.",
};

}  // namespace

// write_paragraphs places lines by their order and number, not by first_row, so a changed line
// count means changing the later first_row values too. Each is the previous one plus its line
// count plus one empty row: 5 + 6 + 1 = 12, 12 + 3 + 1 = 16, 16 + 4 + 1 = 21. The spans only point
// at the tables above, which live as long as the program.
const std::array<Paragraph, 4> INTRO_PARAGRAPHS = {{
    {5, INTRO_1},
    {12, INTRO_2},
    {16, INTRO_3},
    {21, INTRO_4},
}};

// The same sum from row 1: 1 + 5 + 1 = 7, 7 + 4 + 1 = 12, 12 + 8 + 1 = 21. The last three lines
// end on row 23, so the area has no spare row.
const std::array<Paragraph, 4> NOTES_PARAGRAPHS = {{
    {1, NOTES_1},
    {7, NOTES_2},
    {12, NOTES_3},
    {21, NOTES_4},
}};

}  // namespace coaxleak::screen_text
