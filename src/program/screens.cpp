// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/screens.h"

#include "console/regions.h"

namespace coaxleak {

namespace {

// Writes the paragraphs of a text area from its top-left cell. A line shorter
// than the screen is closed with a line end; a full-width line is not, as the
// console has already moved the cursor to the next row. Paragraphs are
// separated by an empty row, and the last line of the area gets no line end,
// so that the cursor stays on its row.
void write_paragraphs(Console& con, const std::array<screen_text::Paragraph, 4>& paragraphs) {
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) con.writeln();
        const auto& lines = paragraphs[p].lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            con.write(lines[i]);
            const bool last_of_area = p + 1 == paragraphs.size() && i + 1 == lines.size();
            if (!last_of_area && lines[i].size() < static_cast<std::size_t>(SCREEN_COLS)) con.writeln();
        }
    }
}

// Reads keys until one of `accepted` (after upper-casing) arrives; every key
// read is left in CHOICE, accepted or not. A key without a character comes as
// 0 and then its scan code, which is judged like a typed key.
void read_choice(Console& con, CaseData& cd, std::string_view accepted) {
    do {
        cd.CHOICE = upcase(con.READKEY());
    } while (accepted.find(cd.CHOICE) == std::string_view::npos);
}

}  // namespace

void INTRODUCTION(Console& con, CaseData& cd) {
    W7(con);
    con.write(screen_text::TITLE);
    W2(con);
    con.writeln();
    con.write(screen_text::HEADING);
    W5(con);
    write_paragraphs(con, screen_text::INTRO_PARAGRAPHS);
    W25(con);
    con.write(screen_text::INTRO_MENU);

    read_choice(con, cd, "EFQ");
    if (cd.CHOICE == 'F') COMMENTS(con, cd);
    if (cd.CHOICE == 'Q') QUITPROGRAM(con);
}

void COMMENTS(Console& con, CaseData& cd) {
    W6(con);
    write_paragraphs(con, screen_text::NOTES_PARAGRAPHS);
    W25(con);
    con.write(screen_text::NOTES_MENU);

    read_choice(con, cd, "BEQ");
    if (cd.CHOICE == 'Q') QUITPROGRAM(con);
}

}  // namespace coaxleak
