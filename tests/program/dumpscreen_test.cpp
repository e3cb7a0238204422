// SPDX-License-Identifier: GPL-3.0-or-later
// The print-screen key: the plain-text copy of the screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/regions.h"
#include "program/dumpscreen.h"
#include "support/golden.h"

namespace coaxleak::testing {
namespace {

// ---------------------------------------------------------- screen copy

TEST(ScreenCopy, OneLinePerRowWithoutTrailingBlanks) {
    Session s;
    s.run([](Console& con, CaseData&, PrintService&) {
        con.write("  a  b   ");  // inner and leading blanks stay
        con.GOTOXY(1, 2);
        con.write(std::string(80, 'x'));  // a full row: the cursor wraps to row 3
        W25(con);
        con.write(" menu");
    });
    std::string want = "  a  b\n" + std::string(80, 'x') + "\n";
    for (int r = 3; r <= 24; ++r) want += "\n";
    want += " menu\n";
    EXPECT_EQ(screen_copy(s.con), want);
}

TEST(ScreenCopy, DumpScreenLeavesTheConsoleAsItWas) {
    Session s;
    s.run([](Console& con, CaseData&, PrintService& printer) {
        W4(con);
        con.GOTOXY(5, 3);
        con.TEXTCOLOR(YELLOW);
        con.write("figure");
        const std::string before = golden_dump(con);
        const int x = con.WHEREX(), y = con.WHEREY();
        DUMPSCREEN(con, printer);
        EXPECT_EQ(golden_dump(con), before);
        EXPECT_EQ(con.WHEREX(), x);
        EXPECT_EQ(con.WHEREY(), y);
        EXPECT_EQ(con.text_colour(), YELLOW);
        EXPECT_EQ(con.background(), BLACK);
        // Still the results panel's window: row 1 of it is screen row 4.
        con.GOTOXY(1, 1);
        EXPECT_EQ(con.cursor_row(), 4);
    });
    ASSERT_EQ(s.printer.copies.size(), 1u);
    EXPECT_EQ(s.printer.copies[0], screen_copy(s.con));
}

}  // namespace
}  // namespace coaxleak::testing
