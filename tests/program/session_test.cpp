// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sessions of the program, played from scripts of keys and typed lines:
// the screens at each step against golden screens, and the command keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "program/dumpscreen.h"
#include "model/model.h"
#include "support/golden.h"

namespace coaxleak::testing {
namespace {

constexpr std::string_view PROMPT_A = " Enter overall length of dipole, metres ....  ";
constexpr std::string_view PROMPT_B = " Enter dipole wire diameter, millimetres ....  ";
constexpr std::string_view PROMPT_C = " Enter length of coaxial feedline, metres ....  ";
constexpr std::string_view PROMPT_D = " Enter diameter of coaxial braid, millimetres ....  ";
constexpr std::string_view PROMPT_F = " Enter operating frequency, mega-hertz ....  ";

// The 8 characters of a value field of the input panel.
std::string field(const Session& s, int col, int row) {
    return s.con.row_text(row).substr(static_cast<std::size_t>(col - 1), 8);
}

// The six values of the first worked example entered, then `more`.
Script example1_then(std::string_view more) {
    Script s;
    s.type("E").example1().type(more);
    return s;
}

// ---------------------------------------------------------------- goldens

// The scripts of tests/golden/scripts.txt, the table every edition reads.
// Each runs until its keys are used up, so the screen is the one the
// program shows while it waits for the next key or line, or, for a script
// whose last key quits, the emptied screen it leaves behind.
class GoldenScreens : public ::testing::TestWithParam<GoldenScript> {};

TEST_P(GoldenScreens, MatchesGolden) {
    const GoldenScript& g = GetParam();
    ASSERT_FALSE(g.golden.empty()) << g.written;
    Script script;
    for (const Key& k : g.keys) script.key(k);
    Session s(std::move(script));
    s.run();
    if (g.quits) {
        ASSERT_TRUE(s.quit()) << "the program did not end on the last key";
        EXPECT_EQ(*s.exit_code, 0);
    } else {
        EXPECT_TRUE(s.script_ended) << "the program ended before its keys ran out";
    }
    EXPECT_TRUE(matches_golden(s.con, g.golden));
}

INSTANTIATE_TEST_SUITE_P(Session, GoldenScreens, ::testing::ValuesIn(golden_scripts()),
                         [](const auto& tp) { return tp.param.golden + "_line_" + std::to_string(tp.param.line); });

// The table types the worked examples out; they are the ones the other
// tests use.
TEST(GoldenScripts, TypeTheWorkedExamples) {
    int found = 0;
    for (const WorkedCase* c : {&EXAMPLE_1, &EXAMPLE_2}) {
        std::string typed = "E";
        for (std::string_view v : c->typed) typed += std::string(v) + "\\r";
        for (const GoldenScript& g : golden_scripts())
            if (g.golden == c->name && g.written.rfind("E", 0) == 0 && g.written.size() == typed.size()) {
                EXPECT_EQ(g.written, typed) << "line " << g.line;
                ++found;
            }
    }
    EXPECT_EQ(found, 2);
}

TEST(Session, CtrlBreakDuringAnEntryEndsWith255) {
    Session s(Script{}.type("E").type("12").key(Key::brk()));
    s.run();
    ASSERT_TRUE(s.quit());
    EXPECT_EQ(*s.exit_code, 255);
    // "^C" and a line end, which scrolls the one-row prompt bar blank; the
    // entry never finished.
    EXPECT_EQ(s.con.row_text(25), padded(""));
    EXPECT_EQ(s.con.cell(1, 25).bg, RED);
    EXPECT_EQ(field(s, 34, 1), "        ");
}

// ------------------------------------------------------------ vary keys

struct VaryCase {
    char key;
    double CaseData::*input;
    double expected;  // computed the way the program steps the value
    int col, row;     // its value field
    const char* shown;
};
void PrintTo(const VaryCase& c, std::ostream* os) { *os << "key " << c.key; }

class VaryKeys : public ::testing::TestWithParam<VaryCase> {};

TEST_P(VaryKeys, StepOneInputAndRecomputeEverything) {
    const VaryCase& c = GetParam();
    Session s(example1_then(std::string(1, c.key)));
    s.run();
    ASSERT_TRUE(s.script_ended);
    EXPECT_EQ(s.cd.*c.input, c.expected);
    EXPECT_EQ(field(s, c.col, c.row), c.shown);

    // The figures are those of the stepped inputs.
    CaseData want = EXAMPLE_1.inputs;
    want.*c.input = c.expected;
    CALCULATE(want);
    EXPECT_EQ(s.cd.SWR, want.SWR);
    EXPECT_EQ(s.cd.U3, want.U3);
    EXPECT_EQ(s.cd.DIA, 2.0);
    EXPECT_EQ(s.cd.CHOICE, c.key);
}

INSTANTIATE_TEST_SUITE_P(Session, VaryKeys,
                         ::testing::Values(VaryCase{'1', &CaseData::L, 20.0 - 0.1, 34, 1, "   19.90"},
                                           VaryCase{'2', &CaseData::L, 20.0 + 0.1, 34, 1, "   20.10"},
                                           VaryCase{'3', &CaseData::H, 10.0 - 0.1, 34, 3, "    9.90"},
                                           VaryCase{'4', &CaseData::H, 10.0 + 0.1, 34, 3, "   10.10"},
                                           VaryCase{'5', &CaseData::DIA2, 6.4 - 0.1, 72, 1, "     6.3"},
                                           VaryCase{'6', &CaseData::DIA2, 6.4 + 0.1, 72, 1, "     6.5"},
                                           VaryCase{'7', &CaseData::RG, 10.0 - 0.5, 72, 2, "     9.5"},
                                           VaryCase{'8', &CaseData::RG, 10.0 + 0.5, 72, 2, "    10.5"},
                                           VaryCase{'9', &CaseData::F, 7.1 / 1.0002, 72, 3, "   7.099"},
                                           VaryCase{'0', &CaseData::F, 7.1 * 1.0002, 72, 3, "   7.101"},
                                           VaryCase{'-', &CaseData::F, 7.1 / 1.01, 72, 3, "   7.030"},
                                           VaryCase{'=', &CaseData::F, 7.1 * 1.01, 72, 3, "   7.171"}),
                         [](const auto& tp) { return "key_" + std::to_string(static_cast<int>(tp.param.key)); });

// Figures too wide for their fields are shown in the exponent form that fits
// and cover nothing: back at the first worked example's inputs the screen is
// the one of those inputs typed fresh, cell for cell.
TEST(Session, AnOverWideFigureLeavesNothingBehind) {
    Script wide = example1_then("A");
    wide.line("123456").type("C").line("99999").type("F").line("1e6");
    Session at_wide(wide);
    at_wide.run();
    ASSERT_TRUE(at_wide.script_ended);
    EXPECT_THAT(working_screen_faults(at_wide.con, at_wide.cd), ::testing::IsEmpty());
    EXPECT_EQ(figure_text(at_wide.con, DIPOLE_WAVES), "4.115E+8");  // 411,520,000 wavelengths

    Script back = example1_then("A");
    back.line("123456").type("C").line("99999").type("F").line("1e6");
    back.type("A").line(EXAMPLE_1.typed[0]).type("C").line(EXAMPLE_1.typed[2]).type("F").line(EXAMPLE_1.typed[5]);
    Session after(back);
    after.run();
    Session fresh(example1_then(""));
    fresh.run();
    EXPECT_EQ(golden_dump(after.con), golden_dump(fresh.con));
    EXPECT_TRUE(matches_golden(after.con, "example1"));
}

TEST(Session, VaryKeysNeverTouchTheWireDiameter) {
    Session s(example1_then("1234567890-=1234567890-="));
    s.run();
    EXPECT_EQ(s.cd.DIA, 2.0);
    EXPECT_EQ(field(s, 34, 2), "    2.00");
}

// --------------------------------------------------- limits of the loop

struct LimitCase {
    const char* name;
    std::function<Script()> script;
    double CaseData::*input;
    double expected;
    int col, row;
    const char* shown;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LoopLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LoopLimits, RaiseAValueSteppedBelowItsLimit) {
    const LimitCase& c = GetParam();
    Session s(c.script());
    s.run();
    ASSERT_TRUE(s.script_ended);
    EXPECT_EQ(s.cd.*c.input, c.expected);
    EXPECT_EQ(field(s, c.col, c.row), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Session, LoopLimits,
    ::testing::Values(
        LimitCase{"L_1_05_key_1", [] { return Script{}.type("E").six_with(EXAMPLE_1, 0, "1.05").type("1"); },
                  &CaseData::L, 1.0, 34, 1, "    1.00"},
        LimitCase{"H_1_05_key_3", [] { return Script{}.type("E").six_with(EXAMPLE_1, 2, "1.05").type("3"); },
                  &CaseData::H, 1.0, 34, 3, "    1.00"},
        LimitCase{"DIA2_1_key_5", [] { return Script{}.type("E").six_with(EXAMPLE_1, 3, "1").type("5"); },
                  &CaseData::DIA2, 1.0, 72, 1, "     1.0"},
        LimitCase{"RG_0_3_key_7", [] { return Script{}.type("E").six_with(EXAMPLE_1, 4, "0.3").type("7"); },
                  &CaseData::RG, 0.001, 72, 2, "     0.0"},
        LimitCase{"F_1_key_9", [] { return Script{}.type("E").six_with(EXAMPLE_1, 5, "1").type("9"); }, &CaseData::F,
                  1.0, 72, 3, "   1.000"},
        LimitCase{"F_1_key_minus", [] { return Script{}.type("E").six_with(EXAMPLE_1, 5, "1").type("-9-"); },
                  &CaseData::F, 1.0, 72, 3, "   1.000"},
        // a value just above its limit stays where the step left it
        LimitCase{"L_1_15_key_1", [] { return Script{}.type("E").six_with(EXAMPLE_1, 0, "1.15").type("1"); },
                  &CaseData::L, 1.15 - 0.1, 34, 1, "    1.05"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// -------------------------------------------- keys without a character

struct KeyCase {
    const char* name;
    std::function<void(Script&)> press;
    std::function<void(const Session&)> check;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

void shows_prompt(const Session& s, std::string_view prompt) {
    EXPECT_EQ(s.con.row_text(25), padded(prompt));
    EXPECT_EQ(s.con.cursor_col(), static_cast<int>(prompt.size()) + 1);
}

void unchanged(const Session& s) {
    EXPECT_TRUE(matches_golden(s.con, "example1"));
    EXPECT_TRUE(s.printer.copies.empty());
    EXPECT_EQ(s.cd.F, 7.1);
    EXPECT_EQ(s.cd.L, 20.0);
}

class CommandKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CommandKeys, ActLikeTheirLetter) {
    Script script = example1_then("");
    GetParam().press(script);
    Session s(std::move(script));
    s.run();
    ASSERT_FALSE(s.quit());
    GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(
    Session, CommandKeys,
    ::testing::Values(
        // scan codes are judged as characters, after upper-casing
        KeyCase{"down_prints", [](Script& k) { k.scan(80); },
                [](const Session& s) {
                    EXPECT_EQ(s.printer.copies.size(), 1u);
                    EXPECT_TRUE(matches_golden(s.con, "example1"));
                }},
        KeyCase{"del_starts_again", [](Script& k) { k.scan(83); },
                [](const Session& s) { EXPECT_TRUE(matches_golden(s.con, "intro")); }},
        KeyCase{"ctrl_left_starts_again", [](Script& k) { k.scan(115); },
                [](const Session& s) { EXPECT_TRUE(matches_golden(s.con, "intro")); }},
        KeyCase{"f3_fast_up", [](Script& k) { k.scan(61); },
                [](const Session& s) { EXPECT_TRUE(matches_golden(s.con, "fast_up")); }},
        KeyCase{"f7_enters_A", [](Script& k) { k.scan(65); }, [](const Session& s) { shows_prompt(s, PROMPT_A); }},
        KeyCase{"f8_enters_B", [](Script& k) { k.scan(66); }, [](const Session& s) { shows_prompt(s, PROMPT_B); }},
        KeyCase{"f9_enters_C", [](Script& k) { k.scan(67); }, [](const Session& s) { shows_prompt(s, PROMPT_C); }},
        KeyCase{"f10_enters_D", [](Script& k) { k.scan(68); }, [](const Session& s) { shows_prompt(s, PROMPT_D); }},
        // lower case acts as upper case
        KeyCase{"a_enters_A", [](Script& k) { k.type("a"); }, [](const Session& s) { shows_prompt(s, PROMPT_A); }},
        KeyCase{"f_enters_F", [](Script& k) { k.type("f"); }, [](const Session& s) { shows_prompt(s, PROMPT_F); }},
        KeyCase{"p_prints", [](Script& k) { k.type("p"); },
                [](const Session& s) { EXPECT_EQ(s.printer.copies.size(), 1u); }},
        KeyCase{"s_starts_again", [](Script& k) { k.type("s"); },
                [](const Session& s) { EXPECT_TRUE(matches_golden(s.con, "intro")); }},
        // not commands: dropped without a trace
        KeyCase{"plus_underscore", [](Script& k) { k.type("+_"); }, unchanged},
        KeyCase{"other_characters", [](Script& k) { k.type("gHxz \r\x1b*"); }, unchanged},
        KeyCase{"f1_up_home_shift_tab", [](Script& k) { k.scan(59).scan(72).scan(71).scan(15); }, unchanged},
        KeyCase{"f11_f12_alt_p", [](Script& k) { k.scan(133).scan(134).scan(25); }, unchanged}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------- print

TEST(Session, PrintHandsOverTheScreenAndLeavesItAsItWas) {
    Session before(example1_then(""));
    before.run();
    Session s(example1_then("PP"));
    s.run();
    ASSERT_EQ(s.printer.copies.size(), 2u);
    // The copy shows the whole working screen, help lines included.
    EXPECT_EQ(s.printer.copies[0], screen_copy(before.con));
    EXPECT_EQ(s.printer.copies[1], s.printer.copies[0]);
    EXPECT_NE(s.printer.copies[0].find("Hit A..F to change input data."), std::string::npos);
    EXPECT_EQ(golden_dump(s.con), golden_dump(before.con));
    EXPECT_EQ(s.cd.CHOICE, 'P');
}

// ------------------------------------------------------- pending input

TEST(Session, TextLeftAfterAnEntryAnswersTheNextOneWithoutWaiting) {
    // "15 3" at the prompt of A: A takes 15, the 3 stays pending through
    // command keys (which read keys, not the line) and answers C at once.
    Session s(example1_then("A").line("15 3").type("2=+C"));
    s.run();
    ASSERT_TRUE(s.script_ended);
    EXPECT_EQ(s.keys.remaining(), 0u);
    EXPECT_EQ(s.cd.L, 15.0 + 0.1);
    EXPECT_EQ(s.cd.H, 3.0);
    EXPECT_EQ(s.cd.F, 7.1 * 1.01);
    EXPECT_EQ(field(s, 34, 3), "    3.00");
    // Back in the command loop, waiting for a key.
    EXPECT_EQ(s.con.row_text(25).substr(0, 31), " Hit A..F to change input data.");
}

TEST(Session, OneLineOfTwoNumbersAnswersTwoEntries) {
    Session s(Script{}.type("E").line("10 2"));
    s.run();
    EXPECT_EQ(s.cd.L, 10.0);
    EXPECT_EQ(s.cd.DIA, 2.0);
    EXPECT_EQ(field(s, 34, 1), "   10.00");
    EXPECT_EQ(field(s, 34, 2), "    2.00");
    shows_prompt(s, PROMPT_C);  // C waits for a line of its own
}

TEST(Session, ARefusedWordLeftPendingWritesThePromptTwice) {
    // "12 x": A takes 12; B's read fails on the x and B writes its prompt
    // again straight after the first one, the bar not cleared in between.
    // The two prompts need 94 columns: the one-row bar wraps, scrolls its
    // first row away and shows the end of the second prompt.
    Session s(Script{}.type("E").line("12 x"));
    s.run();
    EXPECT_EQ(s.cd.L, 12.0);
    const std::size_t first_row = SCREEN_COLS - PROMPT_B.size();  // of the second prompt
    EXPECT_EQ(s.con.row_text(25), padded(PROMPT_B.substr(first_row)));
    EXPECT_EQ(s.con.cursor_col(), static_cast<int>(PROMPT_B.size() - first_row) + 1);
    EXPECT_EQ(s.con.cell(1, 25).bg, RED);
}

struct WideCase {
    const char* name;
    std::function<Script()> script;
    const char* rows[3];
};
void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

class WideValues : public ::testing::TestWithParam<WideCase> {};

// The command loop's echo writes values too wide for their 8 columns in the
// same compact form as the entries; labels and the other values stay.
TEST_P(WideValues, LeaveTheInputPanelIntact) {
    Session s(GetParam().script());
    s.run();
    ASSERT_TRUE(s.script_ended);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(s.con.row_text(r), GetParam().rows[r - 1]) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(
    Session, WideValues,
    ::testing::Values(
        WideCase{"lengths_and_braid",
                 [] { return Script{}.type("E").six("123456.7", "2", "250000", "2.5e6", "1e7", "1").type("0"); },
                 {" A. Overall dipole length, metres1.235E+5      D. Braid diameter, mm ..2.500E+6 ",
                  " B. Dipole wire diameter, mm ....    2.00      E. Ground loss, ohms ...1.000E+7 ",
                  " C. Length of coax line, metres .2.500E+5      F. Frequency, MHz ......   1.000 "}},
        // F of 9999 MHz fits with three decimals; the vary keys take it
        // past 10000, where it no longer does
        WideCase{"frequency_stepped_over",
                 [] { return Script{}.type("E").six("1.5", "2", "1.5", "6.4", "10", "9999").type("0000="); },
                 {" A. Overall dipole length, metres    1.50      D. Braid diameter, mm ..     6.4 ",
                  " B. Dipole wire diameter, mm ....    2.00      E. Ground loss, ohms ...    10.0 ",
                  " C. Length of coax line, metres .    1.50      F. Frequency, MHz ......1.011E+4 "}}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace coaxleak::testing
