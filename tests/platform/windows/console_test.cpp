// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console backend in a real console (wine's, in a tmux pane of
// its own, see run_in_console.py): key records written into the input buffer
// with WriteConsoleInputW come out as PC keys; the cells painted are read
// back from the active screen buffer with ReadConsoleOutputW; the console is
// given back as it was found.
#include "platform/windows/WinConsole.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_api.h"

#include <ostream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/pc_charset.h"
#include "platform/windows/keymap.h"
#include "support/key_table.h"

namespace coaxleak {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of Key, not in the unnamed one below. A failed comparison then shows kind and number, such as
// "char 130" or "scan 71", instead of raw bytes; a Break has no code worth printing.
void PrintTo(const Key& k, std::ostream* os) {
    if (k.kind == Key::Kind::Break)
        *os << "Break";
    else
        *os << (k.kind == Key::Kind::Scan ? "scan " : "char ") << static_cast<int>(k.code);
}

namespace {

// CONIN$ and CONOUT$ name the console itself, so they work even where the standard handles are
// redirected. Both access rights are asked for because the same handle is used to read cells and
// to write them. The caller closes the handle.
HANDLE open_console(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
}

// The screen buffer active now.
struct Active {
    // CONOUT$ is resolved when it is opened, and the handle stays with that buffer even if another
    // one becomes active later. An Active must therefore be made after the start or finish whose
    // result it is to look at.
    HANDLE h = open_console(L"CONOUT$");
    ~Active() { ::CloseHandle(h); }
    CONSOLE_SCREEN_BUFFER_INFO info() const {
        CONSOLE_SCREEN_BUFFER_INFO i{};
        ::GetConsoleScreenBufferInfo(h, &i);
        return i;
    }
    // Gives the top left cols by rows cells, row after row: the cell at column c, row r, both from
    // 0, is at r * cols + c.
    std::vector<CHAR_INFO> read(SHORT cols, SHORT rows) const {
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(cols * rows));
        // Both corners of a SMALL_RECT are inclusive, so 80 columns end at 79.
        SMALL_RECT r{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
        EXPECT_NE(::ReadConsoleOutputW(h, cells.data(), COORD{cols, rows}, COORD{0, 0}, &r), 0);
        return cells;
    }
    // Changes one cell, counted from 0, directly in the buffer. Neither the backend nor the
    // Console learns of it, which is what the repaint and give-back tests rely on.
    void put(SHORT col, SHORT row, wchar_t ch, WORD attr) const {
        CHAR_INFO ci{};
        ci.Char.UnicodeChar = ch;
        ci.Attributes = attr;
        SMALL_RECT r{col, row, col, row};
        ::WriteConsoleOutputW(h, &ci, COORD{1, 1}, COORD{0, 0}, &r);
    }
};

// The scan code stays 0, so a decoder has only the virtual key, the modifier state and the
// character to go by.
INPUT_RECORD key_record(WORD vk, DWORD state, wchar_t ch, bool down, WORD repeat = 1) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = repeat;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
}

// All the records go in with one call and keep their order. The ASSERT macros return from the
// function they stand in, which must be void: a failure ends inject, not the test that called it.
void inject(const std::vector<INPUT_RECORD>& recs) {
    const HANDLE in = open_console(L"CONIN$");
    DWORD written = 0;
    ASSERT_NE(::WriteConsoleInputW(in, recs.data(), static_cast<DWORD>(recs.size()), &written), 0);
    ASSERT_EQ(written, recs.size());
    ::CloseHandle(in);
}

// A key pressed and released.
void press(std::vector<INPUT_RECORD>& recs, WORD vk, DWORD state = 0, wchar_t ch = 0) {
    // The release must give no key of its own, or each later expectation would be compared with
    // the wrong key.
    recs.push_back(key_record(vk, state, ch, true));
    recs.push_back(key_record(vk, state, ch, false));
}

// GoogleTest calls TearDown even when SetUp fails, so finish also runs on a backend whose start
// was refused or not reached.
class WinConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD mode = 0;
        // GetConsoleMode fails on a pipe or a file, which makes it the test for a real console.
        // Records left over from an earlier test are flushed before the backend starts, since they
        // would come out as the first keys.
        in_ = ::GetStdHandle(STD_INPUT_HANDLE);
        ASSERT_NE(::GetConsoleMode(in_, &mode), 0) << "no console: run it in a terminal (run_in_console.py)";
        ::FlushConsoleInputBuffer(in_);
        std::string error;
        ASSERT_TRUE(backend.start(error)) << error;
    }
    void TearDown() override { backend.finish(con); }

    HANDLE in_ = nullptr;
    // Declared before con, which is built on it and has to be destroyed first.
    WinConsole backend;
    Console con{backend};
};

// What the PC table (tests/golden/keys.txt) gives for key `name` with one
// modifier.
Key in_table(const char* name, testing::KeyRow::Mod mod) {
    // A missing row or an empty cell is reported without stopping: the function returns a value,
    // so the fatal macros cannot be used here, and the default Key lets the other rows still be
    // checked.
    const testing::KeyRow* row = testing::key_row(name);
    if (row == nullptr || !row->cells[mod].key) {
        ADD_FAILURE() << "keys.txt has no code for " << name;
        return Key{};
    }
    return *row->cells[mod].key;
}

TEST_F(WinConsoleTest, KeyRecordsBecomePcKeys) {
    struct Expect {
        const char* what;
        WORD vk;
        DWORD state;
        wchar_t ch;
        Key want;
    };
    using namespace windows;
    using M = testing::KeyRow;
    // Most expectations come from the PC table; the characters of other layouts are given as PC
    // codes, such as 230 for the micro sign, which is U+00B5 in the record.
    const Expect keys[] = {
        {"F1", 0x70, 0, 0, in_table("F1", M::ALONE)},
        {"Shift-F2", 0x71, SHIFT, 0, in_table("F2", M::SHIFT)},
        {"Ctrl-F5", 0x74, LEFT_CTRL, 0, in_table("F5", M::CTRL)},
        {"Alt-F10", 0x79, LEFT_ALT, 0, in_table("F10", M::ALT)},
        {"F11", 0x7A, 0, 0, in_table("F11", M::ALONE)},
        {"Shift-F12", 0x7B, SHIFT, 0, in_table("F12", M::SHIFT)},
        {"Ctrl-F11", 0x7A, RIGHT_CTRL, 0, in_table("F11", M::CTRL)},
        {"Alt-F12", 0x7B, LEFT_ALT, 0, in_table("F12", M::ALT)},
        {"Up", 0x26, ENHANCED, 0, in_table("Up", M::ALONE)},
        {"PgDn", 0x22, ENHANCED, 0, in_table("PgDn", M::ALONE)},
        {"Ctrl-Left", 0x25, LEFT_CTRL | ENHANCED, 0, in_table("Left", M::CTRL)},
        {"Ctrl-PgUp", 0x21, LEFT_CTRL | ENHANCED, 0, in_table("PgUp", M::CTRL)},
        {"Alt-Del", 0x2E, LEFT_ALT | ENHANCED, 0, in_table("Del", M::ALT)},
        {"Shift-Tab", 0x09, SHIFT, L'\t', in_table("Tab", M::SHIFT)},
        {"Alt-Q", 'Q', LEFT_ALT, L'q', in_table("Q", M::ALT)},
        {"Alt-M", 'M', LEFT_ALT, L'm', in_table("M", M::ALT)},
        {"Alt-0", '0', LEFT_ALT, L'0', in_table("0", M::ALT)},
        {"AltGr-Q (German @)", 'Q', LEFT_CTRL | RIGHT_ALT, L'@', Key::ch('@')},
        {"AltGr-M (German micro)", 'M', LEFT_CTRL | RIGHT_ALT, L'\u00b5', Key::ch(230)},
        {"e acute", '2', 0, L'\u00e9', Key::ch(130)},
        {"Enter", 0x0D, 0, L'\r', in_table("Enter", M::ALONE)},
        {"Esc", 0x1B, 0, L'\x1b', in_table("Esc", M::ALONE)},
        {"Esc without its character (wine's terminal console)", 0x1B, 0, 0, in_table("Esc", M::ALONE)},
        {"Home", 0x24, ENHANCED, 0, in_table("Home", M::ALONE)},
        {"End", 0x23, ENHANCED, 0, in_table("End", M::ALONE)},
        {"x", 'X', 0, L'x', in_table("X", M::ALONE)},
    };
    std::vector<INPUT_RECORD> recs;
    for (const Expect& k : keys) {
        // Modifiers pressed alone first, as a keyboard sends them: no key.
        if ((k.state & SHIFT) != 0) recs.push_back(key_record(0x10, SHIFT, 0, true));
        press(recs, k.vk, k.state, k.ch);
    }
    // Records that are no key at all: focus, a mouse move, a size change.
    INPUT_RECORD focus{};
    // These records lie between the last table key and the y, so wait_key has to pass over them to
    // reach it.
    focus.EventType = FOCUS_EVENT;
    focus.Event.FocusEvent.bSetFocus = TRUE;
    recs.push_back(focus);
    INPUT_RECORD mouse{};
    mouse.EventType = MOUSE_EVENT;
    recs.push_back(mouse);
    // One record held down three times.
    recs.push_back(key_record('Y', 0, L'y', true, 3));
    inject(recs);
    // The keys are read in the order they were queued. One lost or surplus key shifts all that
    // follow, so the first failure reported is the one to look at.
    for (const Expect& k : keys) EXPECT_EQ(backend.wait_key(con), k.want) << k.what;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(backend.wait_key(con), Key::ch('y')) << "repeat " << n;
}

TEST_F(WinConsoleTest, ReadkeyGivesZeroThenTheScanCode) {
    std::vector<INPUT_RECORD> recs;
    press(recs, 0x7B, windows::LEFT_CTRL);  // Ctrl-F12
    press(recs, 'A', 0, L'a');
    inject(recs);
    EXPECT_EQ(con.READKEY(), 0);
    // 138 does not fit a signed char, where it would read as -118, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(con.READKEY()), 138);
    EXPECT_EQ(con.READKEY(), 'a');
}

TEST_F(WinConsoleTest, CtrlCAsAKeyRecordIsABreak) {
    std::vector<INPUT_RECORD> recs;
    recs.push_back(key_record(0x11, windows::LEFT_CTRL, 0, true));
    // Ctrl with C types character 3. The Ctrl record before it must give no key, as the Break is
    // expected from the first wait.
    press(recs, 'C', windows::LEFT_CTRL, 3);
    inject(recs);
    EXPECT_EQ(backend.wait_key(con), Key::brk());
}

// Process group 0 sends the event to every process that shares the console, this one included, so
// the test needs a console of its own.
TEST_F(WinConsoleTest, CtrlCEventEndsTheKeyWait) {
    // A control event arrives on a thread of its own while the key wait
    // blocks (wine makes Ctrl-C one even without processed input): the wait
    // must wake up without any key record. Ctrl-Break takes the same path,
    // but wine 8 cannot generate CTRL_BREAK_EVENT (invalid handle).
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
    // The wait reports the Break but does not use it up: it stays pending until the console's next
    // write acts on it.
    EXPECT_EQ(backend.wait_key(con), Key::brk());
    EXPECT_TRUE(backend.break_pending());
    // The console's own rule: "^C" at the cursor, then the program ends with 255.
    try {
        con.write("x");
        FAIL() << "no ProgramExit";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 255);
    }
}

TEST_F(WinConsoleTest, PaintsEveryCellInItsColours) {
    // Neighbouring rows differ in colour and text, so a shifted row shows up. Row 7 has colour 7
    // on background 3 and starts with 32 + 49 = 81, a Q.
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        con.GOTOXY(1, r);
        con.TEXTCOLOR(r % 16);
        con.TEXTBACKGROUND((r / 2) % 8);
        std::string line;
        // The last row stops one column short, so that no character goes into the bottom right
        // corner, where a console may scroll.
        for (int c = 0; c < SCREEN_COLS - (r == SCREEN_ROWS ? 1 : 0); ++c)
            line.push_back(static_cast<char>(32 + (r * 7 + c) % 224));  // the PC's upper half too
        con.write(line);
    }
    // GOTOXY counts from 1 and the Windows cursor position from 0: 12, 7 is expected as 11, 6.
    con.GOTOXY(12, 7);
    backend.present(con);

    const Active active;
    const CONSOLE_SCREEN_BUFFER_INFO info = active.info();
    EXPECT_EQ(info.dwSize.X, SCREEN_COLS);
    EXPECT_EQ(info.dwSize.Y, SCREEN_ROWS);
    EXPECT_EQ(info.dwCursorPosition.X, 11);
    EXPECT_EQ(info.dwCursorPosition.Y, 6);
    const std::vector<CHAR_INFO> cells = active.read(SCREEN_COLS, SCREEN_ROWS);
    // Five wrong cells are enough to show a pattern; a screen that is wrong throughout would
    // otherwise report each of its cells.
    int wrong = 0;
    for (int r = 1; r <= SCREEN_ROWS && wrong < 5; ++r)
        for (int c = 1; c <= SCREEN_COLS && wrong < 5; ++c) {
            const Cell& want = con.cell(c, r);
            const CHAR_INFO& got = cells[static_cast<std::size_t>((r - 1) * SCREEN_COLS + (c - 1))];
            const auto ch = static_cast<wchar_t>(pc_glyph(static_cast<unsigned char>(want.ch)));
            // The text colour is in the low four bits and the background above it: 7 on 3 gives
            // 0x37. The mask on the cell read back drops the attribute's upper byte, which holds
            // no colour.
            const auto attr = static_cast<WORD>(want.fg | (want.bg << 4));
            if (got.Char.UnicodeChar != ch || (got.Attributes & 0xFF) != attr) {
                ++wrong;
                ADD_FAILURE() << "row " << r << ", column " << c << ": U+" << std::hex
                              << static_cast<unsigned>(got.Char.UnicodeChar) << " attribute " << (got.Attributes & 0xFF)
                              << ", expected U+" << static_cast<unsigned>(ch) << " attribute " << attr;
            }
        }
}

TEST_F(WinConsoleTest, RepaintsOnlyWhatChanged) {
    con.GOTOXY(1, 1);
    con.write("first frame");
    backend.present(con);
    const Active active;
    // A mark behind the backend's back, far from the next change: a
    // repaint of the whole screen would wipe it.
    active.put(70, 20, L'#', 0x4E);
    con.GOTOXY(3, 2);
    con.TEXTCOLOR(YELLOW);
    con.TEXTBACKGROUND(BLUE);
    con.write("second");
    backend.present(con);
    const std::vector<CHAR_INFO> cells = active.read(SCREEN_COLS, SCREEN_ROWS);
    const CHAR_INFO& mark = cells[20 * SCREEN_COLS + 70];
    EXPECT_EQ(mark.Char.UnicodeChar, L'#');
    EXPECT_EQ(mark.Attributes & 0xFF, 0x4E);
    // Column 3, row 2 counted from 1 is column 2, row 1 from 0. The six letters of "second" then
    // leave the cursor at column 8.
    const CHAR_INFO& s = cells[1 * SCREEN_COLS + 2];
    EXPECT_EQ(s.Char.UnicodeChar, L's');
    EXPECT_EQ(s.Attributes & 0xFF, YELLOW | (BLUE << 4));
    EXPECT_EQ(active.info().dwCursorPosition.X, 8);
}

TEST_F(WinConsoleTest, AWindowTooSmallShowsTheNoticeUntilItIsLargeEnough) {
    con.GOTOXY(1, 1);
    con.write("working screen");
    backend.present(con);
    const Active active;
    auto row1 = [&] {
        std::wstring text;
        for (const CHAR_INFO& c : active.read(SCREEN_COLS, 1)) text.push_back(c.Char.UnicodeChar);
        return text;
    };
    // Shrinks or widens the visible window and then feeds a size record and a key. The size record
    // gives no key, so the letter is what lets wait_key return. False means that the console
    // refused the size, and nothing was queued.
    auto resize_and_type = [&](SHORT cols, SHORT rows, wchar_t ch) {
        const SMALL_RECT window{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
        if (::SetConsoleWindowInfo(active.h, TRUE, &window) == 0) return false;
        INPUT_RECORD size{};
        size.EventType = WINDOW_BUFFER_SIZE_EVENT;
        // The record carries the buffer's size, which stays the same; the 60x20 in the notice can
        // only come from the window itself.
        size.Event.WindowBufferSizeEvent.dwSize = COORD{SCREEN_COLS, SCREEN_ROWS};
        std::vector<INPUT_RECORD> recs{size};
        press(recs, static_cast<WORD>(ch - L'a' + 'A'), 0, ch);
        inject(recs);
        EXPECT_EQ(backend.wait_key(con), Key::ch(static_cast<unsigned char>(ch)));
        backend.present(con);
        return true;
    };
    if (!resize_and_type(60, 20, L'a')) GTEST_SKIP() << "this console cannot make its window smaller";
    // The notice is 57 characters long; the 58th must be blank, so nothing of the old row shows
    // directly behind it.
    EXPECT_EQ(row1().substr(0, 58), L"coaxleak needs an 80x25 console window; this one is 60x20 ");
    ASSERT_TRUE(resize_and_type(SCREEN_COLS, SCREEN_ROWS, L'b'));
    // The text comes back although the program wrote nothing new. The two blanks after its 14
    // characters show that the longer notice was wiped.
    EXPECT_EQ(row1().substr(0, 16), L"working screen  ");
}

// Start and finish outside the fixture: the console before and after.
TEST(WinConsoleGiveBack, TheBufferAndModesThatWereThere) {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode_before = 0;
    ASSERT_NE(::GetConsoleMode(in, &mode_before), 0) << "no console: run it in a terminal (run_in_console.py)";
    {
        // Marks the buffer that is active before any start; finding the Z again later proves that
        // this buffer came back with its contents.
        const Active original;
        original.put(0, 0, L'Z', 0x1E);
    }
    // The second round shows that a console given back can be taken over again.
    for (int round = 0; round < 2; ++round) {
        WinConsole backend;
        Console con(backend);
        std::string error;
        ASSERT_TRUE(backend.start(error)) << error;
        con.write("own buffer");
        backend.present(con);
        {
            const Active ours;
            EXPECT_EQ(ours.read(1, 1)[0].Char.UnicodeChar, L'o');
            DWORD mode = 0;
            ::GetConsoleMode(in, &mode);
            // With these modes off, Ctrl-C arrives as a key record and the console neither
            // collects whole lines nor echoes what is typed.
            EXPECT_EQ(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
        }
        backend.finish(con);
        backend.finish(con);  // a second time changes nothing
        const Active back;
        EXPECT_EQ(back.read(1, 1)[0].Char.UnicodeChar, L'Z') << "round " << round;
        DWORD mode_after = 0;
        ::GetConsoleMode(in, &mode_after);
        EXPECT_EQ(mode_after, mode_before);
    }
}

}  // namespace
}  // namespace coaxleak
