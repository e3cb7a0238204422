// SPDX-License-Identifier: GPL-3.0-or-later
// The results panel: its captions row by row with their colours, and the
// fourteen figures at their places, widths and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "console/ScriptedKeys.h"
#include "model/CaseData.h"
#include "model/model.h"
#include "support/golden.h"
#include "program/results.h"

namespace coaxleak {
namespace {

using testing::litter;
using testing::padded;

using testing::Caption;
using testing::CAPTIONS;
using testing::PANEL_TOP;

// Text of screen columns first..last of a panel row.
std::string columns(const Console& con, int panel_row, int first, int last) {
    return con.row_text(panel_row + PANEL_TOP - 1)
        .substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// A panel with its captions drawn, ready for figures.
struct ResultsPanelFigures : ::testing::Test {
    ScriptedKeys keys;
    Console con{keys};
    CaseData cd;

    void SetUp() override {
        cd.L = 20;
        cd.H = 10;
        cd.LAMBDA = 40;
        cd.U1 = cd.U2 = cd.U3 = 100.0 / 3;
        RESULTSSCREEN(con);
    }
    std::string panel_row(int r) const { return con.row_text(r + PANEL_TOP - 1); }
};

TEST(ResultsPanel, CaptionsRowByRowInTheirColours) {
    ScriptedKeys keys;
    Console con(keys);
    litter(con);
    RESULTSSCREEN(con);

    for (int r = 1; r <= 19; ++r) {
        const Caption& cap = CAPTIONS[r - 1];
        const int screen_row = r + PANEL_TOP - 1;
        EXPECT_EQ(con.row_text(screen_row), padded(cap.text)) << "panel row " << r;
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = con.cell(c, screen_row);
            const int want = c <= static_cast<int>(cap.text.size()) ? cap.colour : CYAN;
            if (cell.fg != want || cell.bg != BLACK) {
                ADD_FAILURE() << "panel row " << r << " column " << c << ": colours " << int(cell.fg) << "/"
                              << int(cell.bg) << ", want " << want << "/0";
                break;
            }
        }
    }
    // Outside the panel nothing changes.
    for (int row : {1, 2, 3, 23, 24, 25}) {
        EXPECT_EQ(con.row_text(row).substr(0, 79), std::string(79, '#')) << "row " << row;
        EXPECT_EQ(con.cell(1, row).fg, LIGHTRED);
    }
    // The last caption has no line end: the cursor stays behind it.
    EXPECT_EQ(con.cursor_col(), 79);
    EXPECT_EQ(con.cursor_row(), 20);
}

TEST(ResultsPanel, FiguresOfWorkedExampleOne) {
    ScriptedKeys keys;
    Console con(keys);
    CaseData cd = testing::EXAMPLE_1.inputs;
    CALCULATE(cd);
    RESULTSSCREEN(con);
    WRITERESULTS(con, cd);

    // Figures 1-9 are yellow, 10-14 light cyan; a reactance's j takes its colour.
    struct Figure {
        int panel_row, col;
        std::string_view text;
        int colour;
    };
    const Figure figures[] = {
        {2, 18, "   0.473", YELLOW},   {2, 60, "   0.237", YELLOW},   {6, 30, "     30", YELLOW},
        {6, 40, "   -47j", YELLOW},    {7, 30, "   2645", YELLOW},    {7, 40, "  2005j", YELLOW},
        {8, 30, "     31", YELLOW},    {8, 40, "   -47j", YELLOW},    {10, 30, "    3.5", YELLOW},
        {14, 33, "  49.3", LIGHTCYAN}, {14, 52, "  49.4", LIGHTCYAN}, {14, 70, "   1.2", LIGHTCYAN},
        {16, 71, "   19", LIGHTCYAN},  {17, 71, "  3.2", LIGHTCYAN},
    };
    for (int r = 1; r <= 19; ++r) {
        std::string want = padded(CAPTIONS[r - 1].text);
        for (const auto& f : figures)
            if (f.panel_row == r) want.replace(static_cast<std::size_t>(f.col - 1), f.text.size(), f.text);
        EXPECT_EQ(con.row_text(r + PANEL_TOP - 1), want) << "panel row " << r;
    }
    for (const auto& f : figures)
        for (int c = f.col; c < f.col + static_cast<int>(f.text.size()); ++c) {
            const Cell& cell = con.cell(c, f.panel_row + PANEL_TOP - 1);
            EXPECT_EQ(cell.fg, f.colour) << "panel row " << f.panel_row << " column " << c;
            EXPECT_EQ(cell.bg, BLACK) << "panel row " << f.panel_row << " column " << c;
        }
}

// The notional losses from the braid's share U3: 4.343 ln(100/U3) dB and
// 0.721 ln(100/U3) S-units. Where the ratio or its logarithm has no value the
// fields show the non-finite forms of the number fields.
TEST_F(ResultsPanelFigures, NotionalLosses) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double u3;
        std::string_view transmit, receive;
    };
    const Case cases[] = {
        {100, "    0", "  0.0"},
        {50, "    3", "  0.5"},
        {10, "   10", "  1.7"},
        {1, "   20", "  3.3"},
        {0.1, "   30", "  5.0"},
        {200, "   -3", " -0.5"},  // above 100: negative losses
        {1000, "  -10", " -1.7"},
        // The factors as written, not closer ones: 4.343 ln q = 20.50012 where
        // 10 / ln 10 would give 20.49986; 0.721 ln q = 3.44982 where 1 / (0.6 ln 10)
        // would give 3.46334.
        {0.89128, "   21", "  3.4"},
        {0.8356, "   21", "  3.4"},
        {0.0, "  INF", "  INF"},   // infinite ratio
        {-0.0, "  NAN", "  NAN"},  // -inf ratio: no logarithm
        {-5, "  NAN", "  NAN"},
        {std::numeric_limits<double>::quiet_NaN(), "  NAN", "  NAN"},
        {inf, " -INF", " -INF"},  // ratio 0: ln 0 = -inf
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "U3 = " << c.u3);
        cd.U3 = c.u3;
        WRITERESULTS(con, cd);
        EXPECT_EQ(columns(con, 16, 69, 78), "s " + std::string(c.transmit) + " dB");
        EXPECT_EQ(columns(con, 17, 71, 78), std::string(c.receive) + "   ");
    }
}

// A reactance puts its j in column 46: one that does not fit its six columns
// in the fixed form is written in the exponent form that does, so the j never
// moves over the caption's blank.
TEST_F(ResultsPanelFigures, ReactanceFieldsAndTheirJ) {
    struct Case {
        double x;
        std::string_view cols_40_to_48;
    };
    const Case cases[] = {
        {-0.3, "    -0j  "},  // negative, rounds to 0: the sign stays
        {-0.5, "    -1j  "},  // a half rounds away from zero
        {0.49, "     0j  "},    {-12345, "-12345j  "}, {-123456, " -1E+5j  "},
        {1234567, "1.2E+6j  "}, {-1e300, "-1E300j  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "X = " << c.x);
        RESULTSSCREEN(con);
        cd.XIN1 = cd.XCOAX = cd.X4 = c.x;
        WRITERESULTS(con, cd);
        for (int r : {6, 7, 8}) EXPECT_EQ(columns(con, r, 40, 48), c.cols_40_to_48) << "panel row " << r;
    }
}

// Figures are written over in place, without clearing: each replaces its
// whole field, and one too wide for the fixed form covers nothing beside it,
// so after it the row is the caption with the new figure, as if fresh.
TEST_F(ResultsPanelFigures, FiguresAreRewrittenInPlace) {
    cd.XIN1 = -123456;
    cd.U1 = 100;
    WRITERESULTS(con, cd);
    EXPECT_EQ(columns(con, 6, 40, 48), " -1E+5j  ");
    EXPECT_EQ(columns(con, 14, 33, 40), " 100.0 %");  // 100 percent fills the field

    cd.XIN1 = -1;
    cd.U1 = 5;
    WRITERESULTS(con, cd);
    EXPECT_EQ(columns(con, 6, 40, 80), "    -1j" + std::string(CAPTIONS[5].text.substr(46)) + " ");
    EXPECT_EQ(columns(con, 14, 33, 40), "   5.0 %");
}

TEST_F(ResultsPanelFigures, LengthsInWavelengthsAreDividedWhenWritten) {
    cd.L = 21.125;  // 21.125 / 42.25 = 0.5
    cd.H = 100;     // 100 / 42.25 = 2.36686...
    cd.LAMBDA = 42.25;
    WRITERESULTS(con, cd);
    EXPECT_EQ(columns(con, 2, 18, 25), "   0.500");
    EXPECT_EQ(columns(con, 2, 60, 67), "   2.367");
    EXPECT_EQ(cd.L, 21.125) << "nothing in the record changes";
}

}  // namespace
}  // namespace coaxleak
