// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory console: window, clearing, positioning, colours, writing
// with wrap and scroll, key reading, line input and Ctrl-Break.
#include "console/Console.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "console/ScriptedKeys.h"

namespace coaxleak {
namespace {

// Feeds scripted keys and direct calls to the in-memory console, then reads back its cells,
// cursor, pending input and results. The tests build a fresh Screen, so no state passes from one
// to the next. Two coordinate systems meet here: GOTOXY, WHEREX and WHEREY count from the window's
// corner, while cell, row_text, cursor_col and cursor_row count from the screen's, both starting
// at 1. Keys are queued before the call that reads them, since a script that runs out throws
// ScriptEnd instead of waiting.
constexpr unsigned char ENTER = 13, BACKSPACE = 8, CTRL_S = 19, ESC = 27, CTRL_A = 1, CTRL_D = 4, CTRL_F = 6;

struct Screen {
    ScriptedKeys keys;
    // The console is built on the key source, so keys must stay declared before it: members are
    // constructed in the order of declaration and destroyed in reverse.
    Console con{keys};

    // Fills the whole screen with `c` in the given colours and goes back to
    // the top-left cell, leaving the whole screen as the window.
    void fill(char c, int fg = LIGHTGRAY, int bg = BLACK) {
        con.WINDOW(1, 1, SCREEN_COLS, SCREEN_ROWS);
        con.TEXTCOLOR(fg);
        con.TEXTBACKGROUND(bg);
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            con.GOTOXY(1, r);
            // The last row gets 79 characters, because a character in column 80 of row 25 would
            // scroll the whole screen up. The bottom-right cell therefore keeps what it held
            // before. In the rows above, the wrap after column 80 does no harm, as GOTOXY places
            // the cursor anew.
            con.write(std::string(SCREEN_COLS - (r == SCREEN_ROWS ? 1 : 0), c));
        }
        con.GOTOXY(1, 1);
    }
    // Takes the row first and then the column, the reverse of cell(), both as 1-based screen
    // positions whatever the window is.
    std::string text(int row, int col, int len) const {
        return con.row_text(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len));
    }
};

// --- WINDOW -----------------------------------------------------------------

struct Rect {
    int x1, y1, x2, y2;
};
// googletest finds this by the argument's type and uses it to show the parameter; without it the
// raw bytes of the struct would be printed.
void PrintTo(const Rect& r, std::ostream* os) { *os << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2; }

class BadWindow : public ::testing::TestWithParam<Rect> {};

// Sets a good window, tries the bad one and then probes what is left. In the window from (10,5),
// GOTOXY(3,2) puts the cursor at screen column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6.
TEST_P(BadWindow, IsIgnored) {
    Screen s;
    s.con.WINDOW(10, 5, 20, 8);
    s.con.GOTOXY(3, 2);
    const Rect r = GetParam();
    s.con.WINDOW(r.x1, r.y1, r.x2, r.y2);
    // Window and cursor are as before.
    EXPECT_EQ(s.con.cursor_col(), 12);
    EXPECT_EQ(s.con.cursor_row(), 6);
    // The far corner of the old window, 11 columns by 4 rows. Reaching screen position (20,8)
    // shows that its right and bottom edges survived too.
    s.con.GOTOXY(11, 4);
    EXPECT_EQ(s.con.cursor_col(), 20);
    EXPECT_EQ(s.con.cursor_row(), 8);
    s.con.GOTOXY(12, 1);  // outside the old window, so ignored
    EXPECT_EQ(s.con.cursor_col(), 20);
}

// The first four rectangles pass one screen edge by one cell, the next two have their ends
// swapped. In the last, a width computed as x2 - x1 before the range check would overflow an int.
INSTANTIATE_TEST_SUITE_P(Console, BadWindow,
                         ::testing::Values(Rect{0, 1, 80, 25}, Rect{1, 0, 80, 25}, Rect{1, 1, 81, 25},
                                           Rect{1, 1, 80, 26}, Rect{5, 1, 4, 25}, Rect{1, 5, 80, 4}, Rect{-3, -3, 2, 2},
                                           Rect{INT_MIN, 1, INT_MAX, 25}));

TEST(ConsoleWindow, PutsTheCursorAtItsTopLeftAndMakesPositionsRelative) {
    Screen s;
    s.con.GOTOXY(40, 12);
    s.con.WINDOW(10, 5, 20, 8);
    EXPECT_EQ(s.con.cursor_col(), 10);
    EXPECT_EQ(s.con.cursor_row(), 5);
    EXPECT_EQ(s.con.WHEREX(), 1);
    EXPECT_EQ(s.con.WHEREY(), 1);
    s.con.GOTOXY(2, 3);
    s.con.write("x");
    // The write at window position (2,3) lands at screen column 11 and row 7.
    EXPECT_EQ(s.con.cell(11, 7).ch, 'x');
    // A single cell is a window too.
    s.con.WINDOW(80, 25, 80, 25);
    EXPECT_EQ(s.con.cursor_col(), 80);
    EXPECT_EQ(s.con.cursor_row(), 25);
}

// --- CLRSCR, colours ---------------------------------------------------------

TEST(ConsoleClear, BlanksOnlyTheWindowInTheCurrentColours) {
    Screen s;
    s.fill('#', WHITE, BLACK);
    s.con.WINDOW(3, 2, 6, 4);
    s.con.TEXTCOLOR(YELLOW);
    s.con.TEXTBACKGROUND(RED);
    // Moves the cursor off the window's corner, so that its return there can be put down to
    // CLRSCR.
    s.con.GOTOXY(2, 2);
    s.con.CLRSCR();
    EXPECT_EQ(s.con.cursor_col(), 3);
    EXPECT_EQ(s.con.cursor_row(), 2);
    // The loops go one row and two columns beyond the window on each side, so a clear that spills
    // over an edge meets a '#' cell.
    for (int row = 1; row <= 5; ++row) {
        for (int col = 1; col <= 8; ++col) {
            const bool inside = col >= 3 && col <= 6 && row >= 2 && row <= 4;
            const Cell want = inside ? Cell{' ', YELLOW, RED} : Cell{'#', WHITE, BLACK};
            EXPECT_EQ(s.con.cell(col, row), want) << "column " << col << " row " << row;
        }
    }
}

TEST(ConsoleColours, ApplyToLaterWritesOnly) {
    Screen s;
    s.con.TEXTCOLOR(LIGHTCYAN);
    s.con.TEXTBACKGROUND(BLUE);
    s.con.write("a");
    s.con.TEXTCOLOR(YELLOW);
    s.con.TEXTBACKGROUND(RED);
    s.con.write("b");
    EXPECT_EQ(s.con.cell(1, 1), (Cell{'a', LIGHTCYAN, BLUE}));
    EXPECT_EQ(s.con.cell(2, 1), (Cell{'b', YELLOW, RED}));
    EXPECT_EQ(s.con.cell(3, 1), Cell{});  // the console starts light grey on black
    EXPECT_EQ(s.con.text_colour(), YELLOW);
    EXPECT_EQ(s.con.background(), RED);
}

// --- GOTOXY -----------------------------------------------------------------

struct Goto {
    int x, y;
    bool moves;
};
void PrintTo(const Goto& g, std::ostream* os) { *os << g.x << "," << g.y; }

class GotoXY : public ::testing::TestWithParam<Goto> {};

// The start (5,2) is no target in the list below, so a refused move can be told from one that was
// carried out.
TEST_P(GotoXY, MovesInsideTheWindowOnly) {
    Screen s;
    s.con.WINDOW(10, 5, 20, 8);  // 11 columns, 4 rows
    s.con.GOTOXY(5, 2);
    const Goto g = GetParam();
    s.con.GOTOXY(g.x, g.y);
    if (g.moves) {
        EXPECT_EQ(s.con.WHEREX(), g.x);
        EXPECT_EQ(s.con.WHEREY(), g.y);
    } else {
        EXPECT_EQ(s.con.WHEREX(), 5);
        EXPECT_EQ(s.con.WHEREY(), 2);
    }
}

// Besides the two corners and an inner cell, the values step just outside each edge: 0, column 12
// and row 5. The int extremes would overflow if the window's offset were added before the check.
INSTANTIATE_TEST_SUITE_P(Console, GotoXY,
                         ::testing::Values(Goto{1, 1, true}, Goto{11, 4, true}, Goto{7, 3, true}, Goto{0, 1, false},
                                           Goto{1, 0, false}, Goto{12, 1, false}, Goto{1, 5, false},
                                           Goto{-1, -1, false}, Goto{INT_MAX, 1, false}, Goto{1, INT_MAX, false},
                                           Goto{INT_MIN, INT_MIN, false}));

// --- writing: wrap, scroll, line ends ----------------------------------------

TEST(ConsoleWrite, WrapsAfterTheWindowsLastColumn) {
    Screen s;
    s.con.write(std::string(80, 'a') + "bcd");
    EXPECT_EQ(s.con.row_text(1), std::string(80, 'a'));
    EXPECT_EQ(s.text(2, 1, 4), "bcd ");
    EXPECT_EQ(s.con.cursor_col(), 4);
    EXPECT_EQ(s.con.cursor_row(), 2);

    s.con.WINDOW(10, 5, 14, 7);
    s.con.write("1234567");
    // Reading seven cells from column 9 takes in one cell on either side of the five-column
    // window, which must stay blank.
    EXPECT_EQ(s.text(5, 9, 7), " 12345 ");
    EXPECT_EQ(s.text(6, 9, 7), " 67    ");
    EXPECT_EQ(s.con.WHEREX(), 3);
    EXPECT_EQ(s.con.WHEREY(), 2);
}

TEST(ConsoleWrite, ALineOfExactly80CharactersEndsAtTheNextRow) {
    Screen s;
    s.con.write(std::string(80, 'x'));
    // The wrap carries over between calls: the second write starts in column 1 of row 2.
    s.con.write("y");
    EXPECT_EQ(s.con.cell(1, 2).ch, 'y');
}

// Rows 2 to 4 take "one", "two" and "three", and the last line end pushes "one" out at the top. A
// line end does not clear the rest of its row, which is why the filler dots still follow "two" and
// "three".
TEST(ConsoleWrite, ScrollsTheWindowBelowItsLastRow) {
    Screen s;
    s.fill('.');
    s.con.WINDOW(1, 2, 80, 4);
    s.con.TEXTBACKGROUND(BLUE);
    s.con.writeln("one");
    s.con.writeln("two");
    s.con.write("three");
    // A colour different from that of the text tells the row added by the scroll (green) from the
    // rows moved up (blue).
    s.con.TEXTBACKGROUND(GREEN);
    s.con.writeln();                      // from the last row: scroll
    EXPECT_EQ(s.text(1, 1, 5), ".....");  // above the window: untouched
    EXPECT_EQ(s.text(2, 1, 5), "two..");
    EXPECT_EQ(s.text(3, 1, 6), "three.");
    EXPECT_EQ(s.con.row_text(4), std::string(80, ' '));
    EXPECT_EQ(s.con.cell(1, 4), (Cell{' ', LIGHTGRAY, GREEN}));  // new row in the current colours
    EXPECT_EQ(s.con.cell(1, 2).bg, BLUE);                        // scrolled cells keep their colours
    EXPECT_EQ(s.text(5, 1, 5), ".....");                         // below the window: untouched
    EXPECT_EQ(s.con.cursor_col(), 1);
    EXPECT_EQ(s.con.cursor_row(), 4);
}

// The scroll comes at once with the "f" that fills the last cell, not with the next character:
// "abc" is lost, "def" moves up and the cursor waits in an empty row 2.
TEST(ConsoleWrite, WritingTheLastCellOfTheWindowScrollsIt) {
    Screen s;
    s.con.WINDOW(1, 1, 3, 2);
    s.con.write("abcdef");
    EXPECT_EQ(s.text(1, 1, 4), "def ");
    EXPECT_EQ(s.text(2, 1, 4), "    ");
    EXPECT_EQ(s.con.cursor_col(), 1);
    EXPECT_EQ(s.con.cursor_row(), 2);
}

// In a window of one row, scrolling discards the only row there is and leaves blanks in the
// current colours. A prompt that must stay visible therefore needs write, not writeln, and must
// stop before column 80.
TEST(ConsoleWrite, InAOneRowBandColumn80OrALineEndBlanksTheRow) {
    for (const bool by_line_end : {false, true}) {
        SCOPED_TRACE(by_line_end ? "line end" : "character in column 80");
        Screen s;
        s.fill('#');
        s.con.WINDOW(1, 25, 80, 25);
        s.con.TEXTCOLOR(YELLOW);
        s.con.TEXTBACKGROUND(RED);
        s.con.CLRSCR();
        if (by_line_end) {
            s.con.writeln("Enter the frequency");
        } else {
            s.con.GOTOXY(79, 1);
            s.con.write("ab");
        }
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.con.cell(col, 25), (Cell{' ', YELLOW, RED})) << col;
        EXPECT_EQ(s.con.cursor_col(), 1);
        EXPECT_EQ(s.con.cursor_row(), 25);
        EXPECT_EQ(s.con.row_text(24), std::string(80, '#'));
    }
}

// The counter is compared by order, not by step, so a write may raise it by more than one.
TEST(ConsoleWrite, WritingBumpsTheGeneration) {
    Screen s;
    const auto g0 = s.con.generation();
    s.con.GOTOXY(5, 5);
    s.con.write("x");
    const auto g1 = s.con.generation();
    EXPECT_GT(g1, g0);
    s.con.CLRSCR();
    EXPECT_GT(s.con.generation(), g1);
}

// --- READKEY ------------------------------------------------------------------

TEST(ConsoleReadKey, AKeyWithoutACharacterGivesZeroThenItsScanCode) {
    Screen s;
    // Five keys answer seven reads: 'a', 0 and 72, 'Z', 0 and 0, 'q'. With scan code 0 the second
    // zero is the code itself, not the start of another key.
    s.keys.type("a").scan(72).type("Z").scan(0).type("q");
    EXPECT_EQ(s.con.READKEY(), 'a');
    EXPECT_EQ(s.con.READKEY(), 0);
    EXPECT_EQ(s.keys.keys_read(), 2u);
    EXPECT_EQ(s.con.READKEY(), 72);  // from the same key, none read
    EXPECT_EQ(s.keys.keys_read(), 2u);
    EXPECT_EQ(s.con.READKEY(), 'Z');
    EXPECT_EQ(s.con.READKEY(), 0);
    EXPECT_EQ(s.con.READKEY(), 0);
    EXPECT_EQ(s.con.READKEY(), 'q');
    // No echo.
    EXPECT_EQ(s.con.row_text(1), std::string(80, ' '));
    EXPECT_EQ(s.con.cursor_col(), 1);
}

TEST(ConsoleReadKey, HighCharactersComeBackUnchanged) {
    Screen s;
    s.keys.key(Key::ch(0xE1));
    // Where char is signed, 0xE1 comes back negative, so it is cast before the comparison with the
    // int.
    EXPECT_EQ(static_cast<unsigned char>(s.con.READKEY()), 0xE1);
}

TEST(ConsoleReadKey, ThePendingInputSurvivesKeyReads) {
    Screen s;
    s.keys.line("1 2").type("x").scan(59);
    s.con.read_line();
    EXPECT_EQ(s.con.READKEY(), 'x');
    EXPECT_EQ(s.con.READKEY(), 0);
    EXPECT_EQ(s.con.READKEY(), 59);
    // Line input and key reads keep separate stores: the closed line, with its carriage return,
    // waits untouched while READKEY takes later keys, even through a two-part one.
    EXPECT_EQ(s.con.pending_rest(), "1 2\r");
}

TEST(ConsoleUpcase, OnlyLettersAToZChange) {
    // Goes through all 256 values, so accented letters of an 8-bit character set are seen to stay
    // as they are.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const char want = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : ch;
        EXPECT_EQ(upcase(ch), want) << c;
    }
}

// --- Ctrl-Break -------------------------------------------------------------------

int exit_code_of(auto&& body) {
    try {
        body();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

TEST(ConsoleBreak, AtAKeyReadWritesCaretCAndEndsWith255) {
    Screen s;
    s.con.WINDOW(1, 10, 80, 12);
    s.con.TEXTCOLOR(YELLOW);
    s.con.write("Menu");
    s.keys.type("a").brk().type("b");
    EXPECT_EQ(s.con.READKEY(), 'a');
    EXPECT_EQ(exit_code_of([&] { s.con.READKEY(); }), 255);
    EXPECT_EQ(s.text(10, 1, 8), "Menu^C  ");
    EXPECT_EQ(s.con.cell(5, 10), (Cell{'^', YELLOW, BLACK}));
    EXPECT_EQ(s.con.cursor_col(), 1);  // and a line end
    EXPECT_EQ(s.con.cursor_row(), 11);
    // The "b" behind the break is still in the script: the exit happens before another key is
    // taken.
    EXPECT_EQ(s.keys.remaining(), 1u);
}

TEST(ConsoleBreak, DuringLineInput) {
    Screen s;
    s.con.WINDOW(1, 25, 80, 25);
    s.con.write("F? ");
    s.keys.type("12").brk();
    EXPECT_EQ(exit_code_of([&] { s.con.read_line(); }), 255);
    // The line end after ^C scrolls the one-row band.
    EXPECT_EQ(s.con.row_text(25), std::string(80, ' '));
    EXPECT_EQ(s.con.cursor_col(), 1);
}

TEST(ConsoleBreak, FromOutsideIsNoticedAtTheNextKeyRead) {
    for (const bool line : {false, true}) {
        SCOPED_TRACE(line ? "line input" : "READKEY");
        Screen s;
        // The break becomes pending once one key has been read. The next read has to look for it
        // before asking for a key, or "b" would be consumed.
        s.keys.type("ab").break_after(1);
        EXPECT_EQ(s.con.READKEY(), 'a');
        EXPECT_EQ(exit_code_of([&] {
                      if (line)
                          s.con.read_line();
                      else
                          s.con.READKEY();
                  }),
                  255);
        EXPECT_EQ(s.text(1, 1, 3), "^C ");
        EXPECT_EQ(s.keys.remaining(), 1u);  // "b" was never read
    }
}

// A write checks for a pending break before it puts out its first character, so a program that
// prints without reading keys can be stopped as well.
TEST(ConsoleBreak, FromOutsideIsNoticedAtTheNextWrite) {
    Screen s;
    s.keys.type("ab").break_after(1);
    s.con.write("x");  // nothing pending yet
    EXPECT_EQ(s.con.READKEY(), 'a');
    EXPECT_EQ(exit_code_of([&] { s.con.write("yz"); }), 255);
    EXPECT_EQ(s.text(1, 1, 5), "x^C  ");  // nothing of "yz" written
    EXPECT_EQ(s.con.cursor_row(), 2);
}

// --- line input -----------------------------------------------------------------

struct EditCase {
    const char* name;
    std::vector<Key> previous;  // keys of an earlier line (Enter is added), or none
    std::vector<Key> keys;      // keys of the line (Enter is added)
    std::string line;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Goes through unsigned char so that a character above 127 does not turn into a negative key code.
std::vector<Key> chars(std::string_view s) {
    std::vector<Key> k;
    for (char c : s) k.push_back(Key::ch(static_cast<unsigned char>(c)));
    return k;
}
// Lets a case be written as the sequence of keys pressed. The left side has to be a vector
// already, which is why cases that begin with a control key spell out std::vector<Key>{...}.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Key> operator+(std::vector<Key> a, Key b) {
    a.push_back(b);
    return a;
}
Key ch(unsigned char c) { return Key::ch(c); }

class LineInput : public ::testing::TestWithParam<EditCase> {};

// Types the optional earlier line at row 5 and the tested one at row 10, so that the first echo
// stays out of the row examined. The earlier line matters because Ctrl-D and Ctrl-F copy from it.
TEST_P(LineInput, EditsAndEchoesTheLine) {
    const EditCase& c = GetParam();
    Screen s;
    s.con.GOTOXY(1, 5);
    if (!c.previous.empty()) {
        for (Key k : c.previous) s.keys.key(k);
        s.keys.key(ch(ENTER));
        s.con.read_line();
    }
    s.con.GOTOXY(1, 10);
    for (Key k : c.keys) s.keys.key(k);
    s.keys.key(ch(ENTER));
    s.con.read_line();
    // The pending input holds the new line alone; the earlier one, though never consumed, has been
    // replaced.
    EXPECT_EQ(s.con.pending_rest(), c.line + "\r");
    // The echo shows the line as it ends up, and Enter moved to the next row.
    std::string shown = c.line.substr(0, 80);
    shown.resize(80, ' ');
    EXPECT_EQ(s.con.row_text(10), shown);
    EXPECT_EQ(s.con.cursor_col(), 1);
    // A line of 80 or more characters runs on into row 11, so Enter ends in row 12. With the
    // longest line, 126 characters, row 11 holds the remaining 46.
    EXPECT_EQ(s.con.cursor_row(), c.line.size() >= 80 ? 12 : 11);
    EXPECT_EQ(s.keys.remaining(), 0u);
}

// Ctrl-D copies one character of the earlier line, from the position reached in the new one: after
// "ab" the third character of "hello" follows, giving "abl". Ctrl-F copies the rest, so "J"
// becomes "Jello". Backspace and Ctrl-S drop one character, Esc and Ctrl-A the whole line.
// Characters beyond the 126th are ignored, whether the line was filled by typing or by Ctrl-F.
INSTANTIATE_TEST_SUITE_P(
    Console, LineInput,
    ::testing::Values(EditCase{"plain", {}, chars("12.5 3"), "12.5 3"}, EditCase{"empty", {}, {}, ""},
                      EditCase{"backspace", {}, chars("abc") + ch(BACKSPACE), "ab"},
                      EditCase{"ctrl_s", {}, chars("abc") + ch(CTRL_S) + ch(CTRL_S) + chars("x"), "ax"},
                      EditCase{"backspace_on_empty", {}, std::vector<Key>{ch(BACKSPACE)} + chars("7"), "7"},
                      EditCase{"esc", {}, chars("abc") + ch(ESC) + chars("de"), "de"},
                      EditCase{"ctrl_a", {}, chars("abc") + ch(CTRL_A), ""},
                      EditCase{"ctrl_d", chars("hello"), std::vector<Key>{ch(CTRL_D), ch(CTRL_D)}, "he"},
                      EditCase{"ctrl_d_after_typing", chars("hello"), chars("ab") + ch(CTRL_D), "abl"},
                      EditCase{"ctrl_d_past_the_end", chars("hi"), chars("abc") + ch(CTRL_D), "abc"},
                      EditCase{"ctrl_f", chars("hello"), std::vector<Key>{ch(CTRL_F)}, "hello"},
                      EditCase{"ctrl_f_after_typing", chars("hello"), chars("J") + ch(CTRL_F), "Jello"},
                      EditCase{"ctrl_d_without_previous", {}, std::vector<Key>{ch(CTRL_D), ch(CTRL_F)}, ""},
                      EditCase{"previous_is_the_line_as_closed", chars("abc") + ch(BACKSPACE),
                               std::vector<Key>{ch(CTRL_F)}, "ab"},
                      EditCase{"other_keys_ignored",
                               {},
                               chars("a") + Key::scan(75) + ch(9) + ch(2) + ch(10) + ch(127) + ch(0) + chars("b"),
                               "ab"},
                      EditCase{"at_most_126", {}, chars(std::string(130, '9')), std::string(126, '9')},
                      EditCase{"full_after_ctrl_f", chars(std::string(126, 'p')),
                               std::vector<Key>{ch(CTRL_F)} + chars("x"), std::string(126, 'p')}));

TEST(LineInputEcho, BackspaceBlanksTheCellInTheCurrentColours) {
    Screen s;
    s.con.WINDOW(1, 25, 80, 25);
    s.con.TEXTCOLOR(YELLOW);
    s.con.TEXTBACKGROUND(RED);
    s.con.CLRSCR();
    s.con.write("F? ");
    s.keys.type("123").key(ch(BACKSPACE)).key(ch(BACKSPACE));
    EXPECT_THROW(s.con.read_line(), ScriptEnd);  // stop before Enter to see the echo
    // The prompt takes columns 1 to 3 and "123" columns 4 to 6. Two deletions blank 6 and then 5,
    // where the cursor stays.
    EXPECT_EQ(s.text(25, 1, 6), "F? 1  ");
    EXPECT_EQ(s.con.cell(5, 25), (Cell{' ', YELLOW, RED}));
    EXPECT_EQ(s.con.cursor_col(), 5);
}

TEST(LineInputEcho, DeletingDoesNotEatTheTextBeforeTheLine) {
    Screen s;
    s.con.write("A? ");
    // Esc removes the "1", so the Backspace and Ctrl-A after it meet an empty line. They must stop
    // at column 4, where input began, and leave the prompt alone.
    s.keys.type("1").key(ch(ESC)).key(ch(BACKSPACE)).key(ch(CTRL_A));
    EXPECT_THROW(s.con.read_line(), ScriptEnd);
    EXPECT_EQ(s.text(1, 1, 5), "A?   ");
    EXPECT_EQ(s.con.cursor_col(), 4);
}

TEST(ConsoleIoResult, FetchingReturnsAndResets) {
    Screen s;
    EXPECT_EQ(s.con.IORESULT(), 0);
    s.con.set_ioresult(106);
    EXPECT_EQ(s.con.IORESULT(), 106);
    // The first fetch cleared the code, so a caller that needs it twice has to keep a copy.
    EXPECT_EQ(s.con.IORESULT(), 0);
}

// Both ways of reading throw when the script is used up, so a test with too few keys ends with an
// exception instead of hanging.
TEST(ScriptedKeysEnd, RunningOutOfKeysThrowsScriptEnd) {
    Screen s;
    s.keys.type("a");
    EXPECT_EQ(s.con.READKEY(), 'a');
    EXPECT_THROW(s.con.READKEY(), ScriptEnd);
    EXPECT_THROW(s.con.read_line(), ScriptEnd);
}

}  // namespace
}  // namespace coaxleak
