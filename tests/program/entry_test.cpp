// SPDX-License-Identifier: GPL-3.0-or-later
// The input panel and the six entries, each run on its own: their fixed
// texts, minima and value fields, refused words, and values too wide for the
// 8 columns of a field.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "console/regions.h"
#include "program/entry.h"
#include "support/golden.h"

namespace coaxleak::testing {
namespace {

// Each label is 72 columns long and leaves blanks where the values go: columns 34 to 41 for the
// left-hand field and 72 to 79 for the right-hand one, which starts on the label's last blank.
constexpr std::string_view LABEL_1 = " A. Overall dipole length, metres              D. Braid diameter, mm .. ";
constexpr std::string_view LABEL_2 = " B. Dipole wire diameter, mm ....              E. Ground loss, ohms ... ";
constexpr std::string_view LABEL_3 = " C. Length of coax line, metres .              F. Frequency, MHz ...... ";

using EntryFn = void (*)(Console&, CaseData&);

// What one entry must write and store. The lengths are given beside the texts so that a blank lost
// or added in a literal is noticed, and `field` is a pointer to member, so one test body can read
// whichever input the entry sets.
struct Entry {
    const char* name;
    EntryFn enter;
    std::string_view hint23;
    std::size_t hint23_length;
    std::string_view hint24;
    std::size_t hint24_length;
    std::string_view prompt;
    std::size_t prompt_length;
    double CaseData::*field;
    double minimum;
    int col, row;
    const char* minimum_shown;  // the field after a value below the minimum
};
// googletest finds this by argument-dependent lookup and names the entry in a failure message
// instead of dumping the bytes of the struct.
void PrintTo(const Entry& c, std::ostream* os) { *os << "entry " << c.name; }

// The minima are shown with the decimals of their field: two for A to C, one for D and E, three
// for F. For E the stored 0.001 therefore reads 0.0.
const Entry ENTRIES[] = {
    {"A", ENTERDIPOLELENGTH, "", 0, " 1 foot = 0.305 metres", 22, " Enter overall length of dipole, metres ....  ", 46,
     &CaseData::L, 1, 34, 1, "    1.00"},
    {"B", ENTERDIPOLEDIA, "", 0, " #12 = 2.07mm,   #14 = 1.65mm,   #16 = 1.31mm,   #18 = 1.04mm,   #20 = 0.81", 75,
     " Enter dipole wire diameter, millimetres ....  ", 47, &CaseData::DIA, 0.1, 34, 2, "    0.10"},
    {"C", ENTERHEIGHT, " 1 foot = 0.305 metres.", 23,
     " Antenna height may be considered to be of the same order as coax length.", 73,
     " Enter length of coaxial feedline, metres ....  ", 48, &CaseData::H, 1, 34, 3, "    1.00"},
    {"D", ENTERBRAIDDIA, "", 0, " 1/4\" = 6.4 mm.    3/8\" = 9.5 mm.", 33,
     " Enter diameter of coaxial braid, millimetres ....  ", 52, &CaseData::DIA2, 1, 72, 1, "     1.0"},
    {"E", ENTERRG, " This is the resistance to ground the braid finds in the shack. It is the", 73,
     " station ground rather than any antenna ground. Typically 3 to 30 ohms.", 71,
     " Enter loss resistance of ground connection, ohms ....  ", 56, &CaseData::RG, 0.001, 72, 2, "     0.0"},
    {"F", ENTERF, "", 0, "", 0, " Enter operating frequency, mega-hertz ....  ", 45, &CaseData::F, 1, 72, 3,
     "   1.000"},
};

// The panel drawn, then one entry with these keys.
Session run_entry(const Entry& e, Script script) {
    // The script decides how far the entry gets: when its keys run out while the entry still wants
    // input, the run stops with script_ended set and the screen stays as it was at that moment.
    Session s(std::move(script));
    s.run([&e](Console& con, CaseData& cd, PrintService&) {
        INPUTSCREEN(con);
        e.enter(con, cd);
    });
    return s;
}

// Screen columns count from 1 and string positions from 0: column 34 is read from position 33, up
// to and including column 41.
std::string panel_field(const Session& s, int col, int row) {
    return s.con.row_text(row).substr(static_cast<std::size_t>(col - 1), 8);
}

class EachEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(EachEntry, WritesItsHintsAndPromptInTheirBands) {
    const Entry& e = GetParam();
    // A wrong literal in the table stops the test here, before it can be mistaken for a wrong
    // screen.
    ASSERT_EQ(e.hint23.size(), e.hint23_length);
    ASSERT_EQ(e.hint24.size(), e.hint24_length);
    ASSERT_EQ(e.prompt.size(), e.prompt_length);
    Session s = run_entry(e, Script{});  // waits for a line
    ASSERT_TRUE(s.script_ended);
    EXPECT_EQ(s.con.row_text(23), padded(e.hint23));
    EXPECT_EQ(s.con.row_text(24), padded(e.hint24));
    EXPECT_EQ(s.con.row_text(25), padded(e.prompt));
    EXPECT_EQ(s.con.cursor_row(), 25);
    // The prompt starts in column 1, so the 46 characters of entry A leave the cursor in column
    // 47, where the typed number will begin.
    EXPECT_EQ(s.con.cursor_col(), static_cast<int>(e.prompt_length) + 1);
    // All the columns are checked, not just those under the text, because a band keeps its colours
    // to the edge of the screen.
    for (int c = 1; c <= SCREEN_COLS; ++c) {
        EXPECT_EQ(s.con.cell(c, 23).fg, LIGHTGRAY);
        EXPECT_EQ(s.con.cell(c, 24).bg, BLUE);
        EXPECT_EQ(s.con.cell(c, 25).fg, YELLOW);
        EXPECT_EQ(s.con.cell(c, 25).bg, RED);
    }
}

TEST_P(EachEntry, StoresTheNumberAndShowsItInItsField) {
    const Entry& e = GetParam();
    Session s = run_entry(e, Script{}.line("  12.375"));
    // One line was enough: the entry returned without asking for another.
    ASSERT_FALSE(s.script_ended);
    EXPECT_EQ(s.cd.*e.field, 12.375);  // exact in binary, so the half rounds up
    // The decimals follow from the field's place: column 34 holds A to C, and in column 72 only
    // row 3, which is F, has three.
    const int decimals = e.col == 34 ? 2 : (e.row == 3 ? 3 : 1);
    const char* shown = decimals == 2 ? "   12.38" : (decimals == 3 ? "  12.375" : "    12.4");
    EXPECT_EQ(panel_field(s, e.col, e.row), shown);
    for (int c = e.col; c < e.col + 8; ++c) {
        EXPECT_EQ(s.con.cell(c, e.row).fg, LIGHTGREEN);
        EXPECT_EQ(s.con.cell(c, e.row).bg, BLUE);
    }
    // Only its own field: the rest of the panel is the labels.
    std::string row = padded(e.row == 1 ? LABEL_1 : e.row == 2 ? LABEL_2 : LABEL_3);
    // The label must be padded to the full row first: a field at column 72 replaces positions 71
    // to 78, beyond the label's own 72 characters.
    row.replace(static_cast<std::size_t>(e.col - 1), 8, shown);
    EXPECT_EQ(s.con.row_text(e.row), row);
    // Enter scrolled the one-row bar blank, and nothing wrote there since.
    EXPECT_EQ(s.con.row_text(25), padded(""));
}

TEST_P(EachEntry, RaisesAValueBelowItsMinimum) {
    const Entry& e = GetParam();
    // 1e-400 is nearer to zero than any double can be, yet it counts as a number and is raised
    // like the others, not refused.
    for (const char* typed : {"0", "-3", "-1e300", "1e-400"}) {
        Session s = run_entry(e, Script{}.line(typed));
        EXPECT_EQ(s.cd.*e.field, e.minimum) << typed;
        EXPECT_EQ(panel_field(s, e.col, e.row), e.minimum_shown) << typed;
    }
    // The comparison has no tolerance, so the typed text must convert to the very double that the
    // table's literal gives.
    Session at_minimum = run_entry(e, Script{}.line(e.name[0] == 'E' ? "0.001" : e.name[0] == 'B' ? "0.1" : "1"));
    EXPECT_EQ(at_minimum.cd.*e.field, e.minimum);
}

TEST_P(EachEntry, AsksAgainAfterAWordThatIsNotANumber) {
    const Entry& e = GetParam();
    // In turn: a decimal comma, a unit after the number, a word, a sign alone, an exponent without
    // digits, and a number too large for a double.
    for (const char* typed : {"1,5", "12m", "abc", "-", "1e", "1e99999"}) {
        Session s = run_entry(e, Script{}.line(typed));
        ASSERT_TRUE(s.script_ended) << typed;
        // The prompt again from column 1 of the bar that Enter left blank.
        EXPECT_EQ(s.con.row_text(25), padded(e.prompt)) << typed;
        // The cursor right behind the prompt shows that it was written once, not added to an
        // earlier one.
        EXPECT_EQ(s.con.cursor_col(), static_cast<int>(e.prompt.size()) + 1) << typed;
        // A refused word leaves the value field as INPUTSCREEN drew it, blank.
        EXPECT_EQ(panel_field(s, e.col, e.row), "        ") << typed;
    }
    // Refusals may follow one another; the entry goes on asking until the 7, then returns.
    Session s = run_entry(e, Script{}.line("12m").line("x y").line("7"));
    ASSERT_FALSE(s.script_ended);
    EXPECT_EQ(s.cd.*e.field, 7.0);
}

TEST_P(EachEntry, KeepsWaitingThroughEmptyLines) {
    const Entry& e = GetParam();
    // Blank lines are passed over as if nothing had been typed, unlike a refused word, which
    // brings the prompt back.
    Session s = run_entry(e, Script{}.line("").line("   "));
    ASSERT_TRUE(s.script_ended);
    // The prompt is not written again: the bar stays blank.
    EXPECT_EQ(s.con.row_text(25), padded(""));
    // Column 1, not the column after the prompt: Enter moved the cursor there and nothing was
    // written since.
    EXPECT_EQ(s.con.cursor_col(), 1);
    Session done = run_entry(e, Script{}.line("").line("   ").line("3"));
    EXPECT_EQ(done.cd.*e.field, 3.0);
}

// In fixed form 1e300 has 301 digits before the point. Comparing the whole row shows that the
// value took just its 8 columns and that the label of the neighbouring field is intact.
TEST_P(EachEntry, FitsAHugeValueIntoItsField) {
    const Entry& e = GetParam();
    Session s = run_entry(e, Script{}.line("1e300"));
    std::string row = padded(e.row == 1 ? LABEL_1 : e.row == 2 ? LABEL_2 : LABEL_3);
    row.replace(static_cast<std::size_t>(e.col - 1), 8, "1.0E+300");
    EXPECT_EQ(s.con.row_text(e.row), row);
}

// The entry's letter becomes the last part of the test's name; googletest requires these names to
// be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Entries, EachEntry, ::testing::ValuesIn(ENTRIES),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(InputScreen, ClearsThePanelAndWritesTheLabels) {
    Session s;
    s.run([](Console& con, CaseData&, PrintService&) {
        W3(con);
        con.TEXTCOLOR(YELLOW);
        // 240 characters are three rows of 80, so whatever INPUTSCREEN failed to clear would show
        // as '#', and a colour left unset would show as yellow.
        con.write(std::string(240, '#'));  // a panel full of something else
        INPUTSCREEN(con);
    });
    EXPECT_EQ(s.con.row_text(1), padded(LABEL_1));
    EXPECT_EQ(s.con.row_text(2), padded(LABEL_2));
    EXPECT_EQ(s.con.row_text(3), padded(LABEL_3));
    for (auto label : {LABEL_1, LABEL_2, LABEL_3}) EXPECT_EQ(label.size(), 72u);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            EXPECT_EQ(s.con.cell(c, r).fg, LIGHTGRAY) << c << "," << r;
            EXPECT_EQ(s.con.cell(c, r).bg, BLUE) << c << "," << r;
        }
    // No line end after row 3, which would have scrolled row 1 away.
    EXPECT_EQ(s.con.cursor_row(), 3);
    // One past the 72 columns of the last label.
    EXPECT_EQ(s.con.cursor_col(), 73);
    EXPECT_EQ(s.con.row_text(4), padded(""));
}

// ------------------------------------------------------ value fields

struct FieldCase {
    double value;
    int decimals;
    const char* text;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.value << " with " << c.decimals << " decimals"; }

class ValueFieldText : public ::testing::TestWithParam<FieldCase> {};

// The expected texts include their leading blanks, so equality checks the width and the alignment
// along with the digits.
TEST_P(ValueFieldText, KeepsEightColumns) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(value_field_text(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

constexpr double INF = std::numeric_limits<double>::infinity();

// Whether a value fits is decided after rounding: 9999.9996 with three decimals becomes 10000.000,
// nine characters, and so takes the exponent form. The exponent form gives up decimals as its sign
// and exponent grow: -1.0E+300 would be nine characters, so -1E+300 is shown behind one blank.
INSTANTIATE_TEST_SUITE_P(Entries, ValueFieldText,
                         ::testing::Values(
                             // fits: the usual fixed form, rounded half away from zero
                             FieldCase{20, 2, "   20.00"}, FieldCase{0.001, 1, "     0.0"},
                             FieldCase{7.1, 3, "   7.100"}, FieldCase{0.125, 2, "    0.13"},
                             FieldCase{99999.99, 2, "99999.99"}, FieldCase{999999.9, 1, "999999.9"},
                             FieldCase{9999.999, 3, "9999.999"}, FieldCase{-9999.99, 2, "-9999.99"},
                             // too wide: the longest exponent form that fits, right-aligned
                             FieldCase{10000, 3, "1.000E+4"}, FieldCase{9999.9996, 3, "1.000E+4"},
                             FieldCase{123456.7, 2, "1.235E+5"}, FieldCase{1e7, 1, "1.000E+7"},
                             FieldCase{2.5e6, 1, "2.500E+6"}, FieldCase{1e36, 2, "1.00E+36"},
                             FieldCase{1e300, 2, "1.0E+300"}, FieldCase{1.7976931348623157e308, 1, "1.8E+308"},
                             FieldCase{-12345.678, 2, "-1.23E+4"}, FieldCase{-1e300, 1, " -1E+300"},
                             // not a number at all
                             FieldCase{INF, 3, "     INF"}, FieldCase{-INF, 2, "    -INF"},
                             FieldCase{std::numeric_limits<double>::quiet_NaN(), 1, "     NAN"}));

}  // namespace
}  // namespace coaxleak::testing
