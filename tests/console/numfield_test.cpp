// SPDX-License-Identifier: GPL-3.0-or-later
// Number fields: writing a real in a field of width w with d decimals, and
// reading a real from the console's pending input.
#include "console/numfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/ScriptedKeys.h"

namespace coaxleak {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.value << " w" << c.width << " d" << c.decimals;
}

class FormatField : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatField, WritesTheRules) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(format_field(c.value, c.width, c.decimals), c.text)
        << "value " << c.value << " width " << c.width << " decimals " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatField,
    ::testing::Values(
        // A half goes away from zero, never to the even neighbour.
        FormatCase{0.25, 5, 1, "  0.3"}, FormatCase{2.5, 5, 0, "    3"}, FormatCase{0.5, 5, 0, "    1"},
        FormatCase{0.0625, 6, 3, " 0.063"}, FormatCase{-2.5, 5, 0, "   -3"},
        // The first dropped digit is the value's first significant one.
        FormatCase{0.05, 5, 1, "  0.1"}, FormatCase{0.0005, 5, 3, "0.001"}, FormatCase{0.00049, 5, 3, "0.000"},
        FormatCase{0.6, 5, 0, "    1"}, FormatCase{0.4, 5, 0, "    0"},
        // Carries that add a digit in front.
        FormatCase{9.96, 5, 1, " 10.0"}, FormatCase{999.9996, 8, 3, "1000.000"}, FormatCase{0.9995, 6, 3, " 1.000"},
        // The binary value just below a decimal half stays below it.
        FormatCase{1.005, 5, 2, " 1.00"}, FormatCase{2.675, 5, 2, " 2.67"}, FormatCase{123.4567, 8, 3, " 123.457"},
        FormatCase{7.0, 8, 0, "       7"}, FormatCase{0.0, 8, 3, "   0.000"}, FormatCase{5e-324, 6, 3, " 0.000"},
        FormatCase{1e-300, 5, 0, "    0"}));

INSTANTIATE_TEST_SUITE_P(Signs, FormatField,
                         ::testing::Values(
                             // Every negative value keeps its minus, also one that rounds to zero.
                             FormatCase{-0.3, 5, 0, "   -0"}, FormatCase{-0.04, 5, 1, " -0.0"},
                             FormatCase{0.04, 5, 1, "  0.0"}, FormatCase{-5e-324, 7, 3, " -0.000"},
                             FormatCase{-12.345, 8, 2, "  -12.35"},
                             // A negative zero is no negative value.
                             FormatCase{-0.0, 5, 1, "  0.0"}));

INSTANTIATE_TEST_SUITE_P(EighteenDigits, FormatField,
                         ::testing::Values(
                             // Digits past the 18th significant one are written as 0.
                             FormatCase{123456789012345678901.0, 5, 0, "123456789012345684000"},
                             FormatCase{1e35, 5, 0, "99999999999999996900000000000000000"},
                             FormatCase{0.1, 5, 3, "0.100"},
                             // The largest value below 1e36 is still written in fixed notation.
                             FormatCase{std::nextafter(1e36, 0.0), 5, 0, "999999999999999895000000000000000000"},
                             // Exactly 19 significant digits ending in 5: the 18-digit step also
                             // rounds a half away from zero.
                             FormatCase{123456789012345.0625, 8, 3, "123456789012345.063"},
                             FormatCase{-123456789012345.0625, 8, 3, "-123456789012345.063"}));

INSTANTIATE_TEST_SUITE_P(ExponentForm, FormatField,
                         ::testing::Values(FormatCase{1e36, 8, 3, " 1.00000000000000004E+0036"},
                                           FormatCase{-1e36, 8, 0, "-1.00000000000000004E+0036"},
                                           FormatCase{std::ldexp(1.0, 200), 5, 1,
                                                      " 1.60693804425899028E+0060"},  // 1.606938044258990275541...E60
                                           FormatCase{1.7976931348623157e308, 8, 3, " 1.79769313486231571E+0308"},
                                           FormatCase{-1.7976931348623157e308, 8, 3, "-1.79769313486231571E+0308"}));

INSTANTIATE_TEST_SUITE_P(NotFinite, FormatField,
                         ::testing::Values(FormatCase{INF, 5, 1, "  INF"}, FormatCase{-INF, 8, 3, "    -INF"},
                                           FormatCase{QNAN, 5, 0, "  NAN"}, FormatCase{-QNAN, 5, 0, "  NAN"}));

INSTANTIATE_TEST_SUITE_P(Widths, FormatField,
                         ::testing::Values(
                             // Never cut: longer text runs past the field.
                             FormatCase{1234567.5, 5, 0, "1234568"}, FormatCase{-99999.5, 5, 0, "-100000"},
                             FormatCase{12.5, 4, 1, "12.5"}, FormatCase{12.5, 0, 1, "12.5"}));

// The form that keeps to its field: fixed where it fits, else the exponent
// form with as many mantissa decimals as fit, at the widths of the results
// panel (5 to 8); the 8-column input fields have their own table in the
// entry tests.
class FittedField : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FittedField, KeepsToItsField) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(fitted_field(c.value, c.width, c.decimals), c.text)
        << "value " << c.value << " width " << c.width << " decimals " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FittedField,
    ::testing::Values(
        // Fits: exactly the fixed form.
        FormatCase{-12345, 6, 0, "-12345"}, FormatCase{100, 6, 1, " 100.0"}, FormatCase{99999.94, 7, 1, "99999.9"},
        FormatCase{-0.3, 5, 0, "   -0"}, FormatCase{9999.4, 5, 0, " 9999"},
        // One column too many: the exponent form, rounded to nearest.
        FormatCase{-123456, 6, 0, " -1E+5"}, FormatCase{1234567, 6, 0, "1.2E+6"}, FormatCase{12345678, 7, 0, "1.23E+7"},
        FormatCase{99999.96, 7, 1, "1.00E+5"}, FormatCase{411520000, 8, 3, "4.115E+8"},
        FormatCase{-4503599627370497.0, 7, 1, " -5E+15"}, FormatCase{123456, 5, 0, " 1E+5"},
        FormatCase{-99999.5, 5, 0, "-1E+5"}, FormatCase{1e300, 7, 0, " 1E+300"}, FormatCase{1e300, 8, 0, "1.0E+300"},
        // Too narrow for the plus sign of the exponent: without it.
        FormatCase{123456, 3, 0, "1E5"}, FormatCase{-1e300, 6, 0, "-1E300"}, FormatCase{1e100, 5, 1, "1E100"},
        FormatCase{-1.7976931348623157e308, 7, 0, "-2E+308"}, FormatCase{-1.7976931348623157e308, 6, 0, "-2E308"},
        // Not a number: as it is.
        FormatCase{INF, 5, 0, "  INF"}, FormatCase{-INF, 6, 0, "  -INF"}, FormatCase{QNAN, 7, 1, "    NAN"},
        // No exponent form fits at all: the shortest, wider than the field.
        FormatCase{-1e100, 5, 0, "-1E100"}, FormatCase{123456, 2, 0, "1E5"}));

// The exponent form rounds its significand by the fixed form's steps (18
// significant digits, then a first dropped digit of 5 or more rounds up),
// never by the library's tie to even on the binary value. Each case is a
// significand S, exact in binary with its tie in the first decimal, and the
// value V = S * 10^K (read from the same digits); V's exponent form must show
// the digits the fixed form gives S with no decimals. Where V is exact the tie
// is an exact binary one; where it is not, the 18-digit step makes it a tie.
TEST(FittedField, RoundsTheSignificandAsTheFixedFormDoes) {
    struct Case {
        const char* significand;
        int shift;
        int width, decimals;  // the field
    };
    const std::vector<Case> cases{
        // exact binary ties
        {"1766.5", 4, 8, 3},  // F = 17665000 in the input panel
        {"7138.5", 1, 8, 3},  // the braid's waves of 20 2 4.5 6.4 10 4759000
        {"1234.5", 2, 8, 2},
        {"12.5", 5, 6, 0},
        {"4.5", 6, 5, 0},
        {"9999.5", 1, 8, 3},  // the carry: 1.000E+5
        {"99.5", 7, 6, 0},
        // inexact in binary, just below the tie, which the 18-digit step
        // makes a tie (the library's rounding gives the lower digit)
        {"19.5", 167, 8, 3},  // F = 1.95e168
        {"7138.5", 93, 9, 3},
        {"1234.5", 130, 10, 3},
        {"2.5", 128, 5, 0},
        {"4.5", 181, 5, 0},
        {"1766.5", 52, 9, 3},
        {"3.5", 95, 4, 0},
        {"8.5", 195, 5, 0},
    };
    for (const Case& c : cases) {
        const std::string v_text = std::string(c.significand) + "e" + std::to_string(c.shift);
        const double s = std::strtod(c.significand, nullptr);
        const double v = std::strtod(v_text.c_str(), nullptr);
        SCOPED_TRACE(v_text);
        const std::string fixed = format_field(s, 0, 0);  // e.g. "1767", "10000"
        const std::string text = fitted_field(v, c.width, c.decimals);
        const std::size_t e = text.find('E');
        ASSERT_NE(e, std::string::npos) << text;
        std::string digits;
        for (char ch : text.substr(0, e)) {
            if (ch >= '0' && ch <= '9') digits += ch;
        }
        const int exponent = std::stoi(text.substr(text[e + 1] == '+' ? e + 2 : e + 1));
        EXPECT_EQ(digits, fixed.substr(0, digits.size())) << text << " against the fixed form " << fixed;
        EXPECT_EQ(exponent, c.shift + static_cast<int>(fixed.size()) - 1) << text;
    }
}

TEST(FormatFieldWrite, WritesAtTheCursorInTheCurrentColours) {
    ScriptedKeys keys;
    Console con(keys);
    con.GOTOXY(34, 2);
    con.TEXTCOLOR(LIGHTGREEN);
    con.TEXTBACKGROUND(BLUE);
    write_field(con, 3.14159, 8, 3);
    EXPECT_EQ(con.row_text(2).substr(33, 8), "   3.142");
    EXPECT_EQ(con.cell(41, 2), (Cell{'2', LIGHTGREEN, BLUE}));
    EXPECT_EQ(con.cell(42, 2), Cell{});
}

// ---------------------------------------------------------------------------

struct ParseCase {
    const char* run;
    bool ok;
    double value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.run << '"'; }

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumber, ReadsTheGrammar) {
    const ParseCase& c = GetParam();
    double v = -12345.0;
    const bool ok = parse_number(c.run, v);
    ASSERT_EQ(ok, c.ok) << "run \"" << c.run << "\"";
    if (ok) {
        EXPECT_EQ(v, c.value) << "run \"" << c.run << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Accepted, ParseNumber,
                         ::testing::Values(ParseCase{"0", true, 0}, ParseCase{"42", true, 42}, ParseCase{"+5", true, 5},
                                           ParseCase{"-5", true, -5}, ParseCase{".5", true, 0.5},
                                           ParseCase{"5.", true, 5}, ParseCase{".", true, 0}, ParseCase{"-.", true, 0},
                                           ParseCase{"12.25", true, 12.25}, ParseCase{"1e3", true, 1000},
                                           ParseCase{"1E3", true, 1000}, ParseCase{"1e+3", true, 1000},
                                           ParseCase{"2.5e-3", true, 0.0025}, ParseCase{".5e1", true, 5},
                                           ParseCase{"007", true, 7}, ParseCase{"1e0004", true, 1e4},
                                           ParseCase{"0.1", true, 0.1}, ParseCase{"14.2", true, 14.2},
                                           ParseCase{".e5", true, 0}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, ParseNumber,
    ::testing::Values(ParseCase{"", false, 0}, ParseCase{"1,5", false, 0}, ParseCase{"12a", false, 0},
                      ParseCase{"+", false, 0}, ParseCase{"-", false, 0}, ParseCase{"1e", false, 0},
                      ParseCase{"1e+", false, 0}, ParseCase{"1e-", false, 0}, ParseCase{"e5", false, 0},
                      ParseCase{"1.2.3", false, 0}, ParseCase{"--1", false, 0}, ParseCase{"+-1", false, 0},
                      ParseCase{"1e5.0", false, 0}, ParseCase{"1e1e1", false, 0}, ParseCase{" 1", false, 0},
                      ParseCase{"0x10", false, 0}, ParseCase{"inf", false, 0}, ParseCase{"nan", false, 0}));

INSTANTIATE_TEST_SUITE_P(ExponentLimit, ParseNumber,
                         ::testing::Values(ParseCase{"0e4998", true, 0}, ParseCase{"0e4999", false, 0},
                                           ParseCase{"0e-4998", true, 0}, ParseCase{"0e-4999", false, 0},
                                           ParseCase{"0e99999999999999999999", false, 0}, ParseCase{"1e4998", false, 0},
                                           ParseCase{"1e-4998", true, 0}));

INSTANTIATE_TEST_SUITE_P(HexExponent, ParseNumber,
                         ::testing::Values(ParseCase{"1e$10", true, 1e16}, ParseCase{"1E$a", true, 1e10},
                                           ParseCase{"2e-$A", true, 2e-10}, ParseCase{"3e+$F", true, 3e15},
                                           ParseCase{"0e$1386", true, 0}, ParseCase{"0e$1387", false, 0},
                                           ParseCase{"1e$", false, 0}, ParseCase{"1e$G", false, 0},
                                           ParseCase{"1e$1G", false, 0}, ParseCase{"1$A", false, 0},
                                           ParseCase{"$10", false, 0}, ParseCase{"1e$-1", false, 0}));

INSTANTIATE_TEST_SUITE_P(
    Range, ParseNumber,
    ::testing::Values(ParseCase{"1e309", false, 0}, ParseCase{"-1e309", false, 0},
                      ParseCase{"1.7976931348623157e308", true, 1.7976931348623157e308},
                      ParseCase{"0.001e311", true, 1e308}, ParseCase{"000000000000000000001e308", true, 1e308},
                      ParseCase{"1e-400", true, 0}, ParseCase{"-1e-400", true, 0},
                      // Below the normal range the value is kept, not flushed to zero.
                      ParseCase{"4e-320", true, 4e-320},
                      ParseCase{"123456789012345678901234567890123456789012345678901234567890e-370", true,
                                123456789012345678901234567890123456789012345678901234567890e-370},
                      ParseCase{"0.000000000000000000000000000000000000000000000000000000000001e-290", true, 0},
                      ParseCase{"9999999999999999999999999999999999999999999999999999999999999999e244", true,
                                9999999999999999999999999999999999999999999999999999999999999999e244},
                      ParseCase{"9999999999999999999999999999999999999999999999999999999999999999e245", false, 0}));

// ---------------------------------------------------------------------------

struct Reader {
    ScriptedKeys keys;
    Console con{keys};
    double read() {
        double v = -1;
        read_number(con, v);
        return v;
    }
};

TEST(ReadNumber, NumbersOnOneLineAnswerSuccessiveReads) {
    Reader r;
    r.keys.line("  10   2 ");
    EXPECT_EQ(r.read(), 10);
    EXPECT_EQ(r.con.IORESULT(), 0);
    EXPECT_EQ(r.read(), 2);
    EXPECT_EQ(r.con.pending_rest(), " \r");  // the blank after the run stays pending
    EXPECT_EQ(r.keys.remaining(), 0u);
    r.keys.line("7");
    EXPECT_EQ(r.read(), 7);  // the rest was all blanks: a new line is read
}

TEST(ReadNumber, FailureDeliversZeroSetsTheResultAndLeavesTheRestPending) {
    Reader r;
    r.keys.line("1,5 7");
    EXPECT_EQ(r.read(), 0);
    EXPECT_EQ(r.con.IORESULT(), IO_BAD_NUMBER);
    EXPECT_EQ(r.con.IORESULT(), 0);  // fetching resets it
    EXPECT_EQ(r.con.pending_rest(), " 7\r");
    EXPECT_EQ(r.read(), 7);  // no new line needed
    EXPECT_EQ(r.con.IORESULT(), 0);
}

TEST(ReadNumber, EmptyAndBlankLinesDoNotEndTheRead) {
    Reader r;
    r.keys.line("").line("     ").line("42");
    EXPECT_EQ(r.read(), 42);
    EXPECT_EQ(r.keys.remaining(), 0u);
}

TEST(ReadNumber, OnlyTheFirst64CharactersOfARunCount) {
    const std::string seventy = "1234567890123456789012345678901234567890123456789012345678901234567890";
    const std::string first64 = seventy.substr(0, 64);
    Reader r;
    r.keys.line(seventy + " 5");
    EXPECT_EQ(r.read(), std::stod(first64));
    EXPECT_EQ(r.con.IORESULT(), 0);
    EXPECT_EQ(r.read(), 5);  // the six digits past the 64th were consumed unread

    // What lies past the 64th character is not looked at, even when it is
    // not part of a number.
    Reader q;
    q.keys.line(first64 + "xyz");
    EXPECT_EQ(q.read(), std::stod(first64));
    EXPECT_EQ(q.con.IORESULT(), 0);
    EXPECT_EQ(q.con.pending_rest(), "\r");
}

TEST(ReadNumber, ARunLongerThan64CanFailOnItsFirst64) {
    Reader r;
    r.keys.line(std::string(63, '1') + "x2222 3");
    EXPECT_EQ(r.read(), 0);
    EXPECT_EQ(r.con.IORESULT(), IO_BAD_NUMBER);
    EXPECT_EQ(r.read(), 3);
}

// Keys from a script that note the prompt row and the cursor each time a key
// is asked for: what the user sees while typing.
struct WatchedKeys : ScriptedKeys {
    Key wait_key(const Console& con) override {
        rows.push_back(con.row_text(25));
        cols.push_back(con.cursor_col());
        return ScriptedKeys::wait_key(con);
    }
    std::vector<std::string> rows;
    std::vector<int> cols;
};

TEST(ReadNumber, TheTypedLineIsEchoedWhereTheCursorIs) {
    WatchedKeys keys;
    Console con(keys);
    con.WINDOW(1, 25, 80, 25);
    con.TEXTCOLOR(YELLOW);
    con.TEXTBACKGROUND(RED);
    con.write("Value? ");
    keys.type("12.x").key(Key::ch(8)).type("5").key(Key::ch(13));
    double v = -1;
    read_number(con, v);
    EXPECT_EQ(v, 12.5);
    // Each key is asked for with the line so far echoed after the prompt and
    // the cursor behind it; Backspace takes its character off the screen too.
    const std::vector<std::string> seen = {"Value? ",     "Value? 1",   "Value? 12",  "Value? 12.",
                                           "Value? 12.x", "Value? 12.", "Value? 12.5"};
    ASSERT_EQ(keys.rows.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        std::string want = seen[i];
        want.resize(80, ' ');
        EXPECT_EQ(keys.rows[i], want);
        EXPECT_EQ(keys.cols[i], static_cast<int>(seen[i].size()) + 1);
    }
    // The echo is in the window's colours.
    EXPECT_EQ(con.cell(8, 25).fg, YELLOW);
    // The Enter that closes the line scrolls the one-row band blank.
    EXPECT_EQ(con.row_text(25), std::string(80, ' '));
    EXPECT_EQ(con.cursor_col(), 1);
}

}  // namespace
}  // namespace coaxleak
