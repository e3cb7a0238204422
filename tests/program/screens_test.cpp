// SPDX-License-Identifier: GPL-3.0-or-later
// The introduction and notes screens: drawn whole (against the golden screens)
// in the colours of every band, the widths of the fixed lines and the
// paragraphs' layout, and the menu keys.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/ScriptedKeys.h"
#include "model/CaseData.h"
#include "support/golden.h"
#include "program/screens.h"

namespace coaxleak {
namespace {

using testing::litter;
using testing::matches_golden;
using testing::padded;

namespace st = screen_text;

constexpr std::string_view TITLE_START = " Program name: COAXLEAK.exe";
constexpr std::string_view HEADING_TEXT = "       RADIATION FROM THE OUTER COAXIAL CONDUCTOR OF AN ANTENNA FEEDLINE";
constexpr std::string_view INTRO_MENU_TEXT = " E(nter data now),  F(urther notes),  Q(uit program) ....   ";
constexpr std::string_view NOTES_MENU_TEXT = " E(nter data now),   B(egin again),   Q(uit program) ....   ";

// The colours of one band of rows, every cell of it.
struct Band {
    int first_row, last_row, fg, bg;
};

void expect_bands(const Console& con, const std::vector<Band>& bands) {
    for (const Band& band : bands)
        for (int r = band.first_row; r <= band.last_row; ++r)
            for (int c = 1; c <= SCREEN_COLS; ++c) {
                const Cell& cell = con.cell(c, r);
                if (cell.fg != band.fg || cell.bg != band.bg) {
                    ADD_FAILURE() << "row " << r << " column " << c << ": colours " << int(cell.fg) << "/"
                                  << int(cell.bg) << ", want " << band.fg << "/" << band.bg;
                    break;
                }
            }
}

// The emptied screen of Q: blank, light grey on black.
void expect_emptied(const Console& con) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(con.row_text(r), padded("")) << "row " << r;
    expect_bands(con, {{1, SCREEN_ROWS, LIGHTGRAY, BLACK}});
}

// The outcome of running a screen procedure on a script of keys.
struct Outcome {
    std::optional<int> exit_code;  // set when the program ended
    bool waiting = false;          // the keys ran out: still waiting for an accepted key
    char choice = ' ';
    std::size_t keys_left = 0;
};

Outcome run(ScriptedKeys& keys, Console& con, void (*screen)(Console&, CaseData&)) {
    CaseData cd;
    Outcome out;
    try {
        screen(con, cd);
    } catch (const ProgramExit& e) {
        out.exit_code = e.code;
    } catch (const ScriptEnd&) {
        out.waiting = true;
    }
    out.choice = cd.CHOICE;
    out.keys_left = keys.remaining();
    return out;
}

// Each screen drawn over a littered screen, the introduction also over the
// notes (as after "F" then "B"): every cell as its golden screen has it,
// every band in its colours, nothing of the litter left, the cursor after the
// menu line.
TEST(InformationScreens, DrawnWholeInTheirBandColours) {
    const std::vector<Band> intro_bands = {
        {1, 1, YELLOW, RED}, {2, 4, WHITE, BLACK}, {5, 24, LIGHTCYAN, BLACK}, {25, 25, YELLOW, RED}};
    const std::vector<Band> notes_bands = {{1, 24, LIGHTCYAN, BLACK}, {25, 25, YELLOW, RED}};
    struct Case {
        const char* name;
        const char* keys;  // the last one returns from INTRODUCTION
        int calls;         // of INTRODUCTION
        const char* golden;
        const std::vector<Band>& bands;
    };
    const Case cases[] = {
        {"introduction", "E", 1, "intro", intro_bands},
        {"introduction over the notes", "FBE", 2, "intro", intro_bands},
        {"notes", "FE", 1, "notes", notes_bands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeys keys(c.keys);
        Console con(keys);
        litter(con);
        CaseData cd;
        for (int i = 0; i < c.calls; ++i) INTRODUCTION(con, cd);
        EXPECT_EQ(cd.CHOICE, 'E');
        EXPECT_TRUE(matches_golden(con, c.golden));
        expect_bands(con, c.bands);
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            EXPECT_EQ(con.row_text(r).find('#'), std::string::npos) << "litter left in row " << r;
        EXPECT_EQ(con.cursor_col(), 61);
        EXPECT_EQ(con.cursor_row(), 25);
    }
}

TEST(InformationScreens, FixedLinesHaveTheirWidths) {
    EXPECT_EQ(st::TITLE.substr(0, TITLE_START.size()), TITLE_START);
    EXPECT_LE(st::TITLE.size(), 79u) << "a character in column 80 scrolls the title bar blank";
    EXPECT_EQ(st::HEADING, HEADING_TEXT);
    EXPECT_EQ(st::HEADING.size(), 72u);
    EXPECT_EQ(st::INTRO_MENU, INTRO_MENU_TEXT);
    EXPECT_EQ(st::NOTES_MENU, NOTES_MENU_TEXT);
    EXPECT_EQ(st::INTRO_MENU.size(), 60u);
    EXPECT_EQ(st::NOTES_MENU.size(), 60u);
}

TEST(InformationScreens, ParagraphsFillTheirRowsOneLinePerRow) {
    struct Layout {
        const char* screen;
        const std::array<st::Paragraph, 4>& paragraphs;
        std::array<int, 4> first_rows;
        std::array<std::size_t, 4> line_counts;
    };
    const Layout layouts[] = {
        {"introduction", st::INTRO_PARAGRAPHS, {5, 12, 16, 21}, {6, 3, 4, 3}},
        {"notes", st::NOTES_PARAGRAPHS, {1, 7, 12, 21}, {5, 4, 8, 3}},
    };
    bool full_width_line_seen = false;
    for (const auto& layout : layouts) {
        for (std::size_t p = 0; p < 4; ++p) {
            const auto& para = layout.paragraphs[p];
            SCOPED_TRACE(std::string(layout.screen) + " paragraph " + std::to_string(p + 1));
            EXPECT_EQ(para.first_row, layout.first_rows[p]);
            EXPECT_EQ(para.lines.size(), layout.line_counts[p]);
            for (std::string_view line : para.lines) {
                EXPECT_LE(line.size(), 80u) << line;
                ASSERT_FALSE(line.empty());
                EXPECT_NE(line.front(), ' ') << line;
                EXPECT_NE(line.back(), ' ') << "trailing blank: " << line;
                if (line.size() == 80) full_width_line_seen = true;
            }
            EXPECT_TRUE(para.lines.front()[0] >= 'A' && para.lines.front()[0] <= 'Z')
                << "a paragraph starts a sentence";
        }
    }
    // The screen comparisons above then also prove the full-width rule.
    EXPECT_TRUE(full_width_line_seen) << "no line of exactly 80 characters left to exercise the wrap";
}

// Keys on either screen. A key without a character is a scan code, judged
// after upper-casing like a typed key.
TEST(InformationScreens, MenuKeys) {
    enum Start { INTRO, NOTES };
    struct Case {
        const char* name;
        Start start;
        std::function<void(ScriptedKeys&)> script;
        std::optional<char> returns;  // CHOICE on return
        bool quits;
    };
    auto typed = [](const char* text) { return [text](ScriptedKeys& k) { k.type(text); }; };
    auto scans = [](std::vector<unsigned char> codes) {
        return [codes](ScriptedKeys& k) {
            for (auto c : codes) k.scan(c);
        };
    };
    const Case cases[] = {
        {"E", INTRO, typed("E"), 'E', false},
        {"lower-case e", INTRO, typed("e"), 'E', false},
        {"F then B", INTRO, typed("FB"), 'B', false},
        {"f then b", INTRO, typed("fb"), 'B', false},
        {"F then E", INTRO, typed("Fe"), 'E', false},
        {"F then Q", INTRO, typed("FQ"), std::nullopt, true},
        {"Q on the introduction", INTRO, typed("Q"), std::nullopt, true},
        {"q on the introduction", INTRO, typed("q"), std::nullopt, true},
        {"other keys dropped first", INTRO,
         typed("x1 \r\x1b"
               "E"),
         'E', false},
        {"PgDn (81, Q) quits the introduction", INTRO, scans({81}), std::nullopt, true},
        {"Alt-F10 (113, q) quits the introduction", INTRO, scans({113}), std::nullopt, true},
        {"Ctrl-F8 (101, e) enters data", INTRO, scans({101}), 'E', false},
        {"Ctrl-F9 (102, f) opens the notes, F8 (66, B) goes back", INTRO, scans({102, 66}), 'B', false},
        {"Up (72, H), F1 (59) and Alt-E (18) are dropped", INTRO, scans({72, 59, 18, 101}), 'E', false},
        {"B", NOTES, typed("B"), 'B', false},
        {"b", NOTES, typed("b"), 'B', false},
        {"e", NOTES, typed("e"), 'E', false},
        {"Q on the notes", NOTES, typed("Q"), std::nullopt, true},
        {"q on the notes", NOTES, typed("q"), std::nullopt, true},
        {"F8 (66, B)", NOTES, scans({66}), 'B', false},
        {"Ctrl-F5 (98, b)", NOTES, scans({98}), 'B', false},
        {"Ctrl-F8 (101, e)", NOTES, scans({101}), 'E', false},
        {"PgDn (81, Q) quits the notes", NOTES, scans({81}), std::nullopt, true},
        {"Alt-F10 (113, q) quits the notes", NOTES, scans({113}), std::nullopt, true},
        {"F and Ctrl-F9 (102, f) dropped on the notes", NOTES,
         [](ScriptedKeys& k) { k.type("Ff").scan(102).type("E"); }, 'E', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeys keys;
        c.script(keys);
        keys.type("Q");  // one key more, which must stay unread when the screen returns
        Console con(keys);
        const Outcome r = run(keys, con, c.start == INTRO ? INTRODUCTION : COMMENTS);
        ASSERT_FALSE(r.waiting) << "an accepted key was not taken";
        if (c.quits) {
            ASSERT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.keys_left, 1u);
            expect_emptied(con);
            EXPECT_EQ(con.cursor_col(), 1);
            EXPECT_EQ(con.cursor_row(), 1);
        } else {
            ASSERT_FALSE(r.exit_code.has_value());
            EXPECT_EQ(r.choice, *c.returns);
            EXPECT_EQ(r.keys_left, 1u);
        }
    }
}

// A key the screen does not take leaves it exactly as drawn and waits for the
// next key; the key is still kept in CHOICE.
TEST(InformationScreens, KeysNotAcceptedLeaveTheScreenAsDrawn) {
    struct Case {
        const char* name;
        void (*screen)(Console&, CaseData&);
        std::function<void(ScriptedKeys&)> script;
        char choice;
    };
    const Case cases[] = {
        {"B on the introduction", INTRODUCTION, [](ScriptedKeys& k) { k.type("B"); }, 'B'},
        {"b on the introduction", INTRODUCTION, [](ScriptedKeys& k) { k.type("b"); }, 'B'},
        {"F8 (66, B) on the introduction", INTRODUCTION, [](ScriptedKeys& k) { k.scan(66); }, 'B'},
        {"F on the notes", COMMENTS, [](ScriptedKeys& k) { k.type("F"); }, 'F'},
        {"f on the notes", COMMENTS, [](ScriptedKeys& k) { k.type("f"); }, 'F'},
        {"Ctrl-F9 (102, f) on the notes", COMMENTS, [](ScriptedKeys& k) { k.scan(102); }, 'F'},
        {"Alt-Q (16) on the notes", COMMENTS, [](ScriptedKeys& k) { k.scan(16); }, '\x10'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeys fresh_keys;
        Console fresh(fresh_keys);
        ASSERT_TRUE(run(fresh_keys, fresh, c.screen).waiting);

        ScriptedKeys keys;
        c.script(keys);
        Console con(keys);
        const Outcome r = run(keys, con, c.screen);
        ASSERT_TRUE(r.waiting);
        EXPECT_EQ(r.choice, c.choice);
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            EXPECT_EQ(con.row_text(row), fresh.row_text(row)) << "row " << row;
            for (int col = 1; col <= SCREEN_COLS; ++col)
                ASSERT_EQ(con.cell(col, row), fresh.cell(col, row)) << "row " << row << " column " << col;
        }
        EXPECT_EQ(con.cursor_col(), fresh.cursor_col());
        EXPECT_EQ(con.cursor_row(), fresh.cursor_row());
    }
}

}  // namespace
}  // namespace coaxleak
