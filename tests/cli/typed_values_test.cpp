// SPDX-License-Identifier: GPL-3.0-or-later
// Values as people type them: lengths with units, ranges and lists in feet,
// a decimal written with a comma, and a frequency given in kHz.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/run_fixture.h"
#include "cmdline/values.h"
#include "cli/options.h"
#include "support/expect_error.h"

using namespace coaxleak::analysis;
using namespace coaxleak::cli;
using namespace coaxleak::testing;

namespace coaxleak {
namespace {

// Checks how numbers typed on the command line are read, first through the parsers and then
// through whole runs. The parser tests hand an option and its text to parse_cli_value or
// parse_range, and compare the value in the option's own unit, or the full text of the CliError.
// The run tests go through the command line in-process and compare exit code, stdout and stderr.
// calc_with gives those calc runs a shared cable and ground, so a case spells out only the options
// it is about.
std::vector<std::string> calc_with(std::vector<std::string> extra) {
    std::vector<std::string> a = {"calc", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The result is in the unit the option's name ends in, so the same suffix scales differently by
// option: 6in for --coax-m is 6 * 0.0254 = 0.1524 m, while 0.25in for --braid-mm is 0.25 * 25.4 =
// 6.35 mm.
TEST(LengthUnits, EachOptionTakesTheUnitsOfItsKind) {
    struct Case {
        const char* option;
        const char* text;
        double value;  // in the option's own unit
    };
    // Suffixes match in either case, and signs and exponents are read before the unit: +1e1ft is
    // 10 ft, or 3.048 m. A negative length passes here, so parsing alone does not enforce a lower
    // bound.
    const Case cases[] = {
        {"--coax-m", "20", 20},
        {"--coax-m", "20m", 20},
        {"--coax-m", "66ft", 66 * 0.3048},
        {"--coax-m", "66FT", 66 * 0.3048},
        {"--coax-m", "150cm", 1.5},
        {"--coax-m", "20cm", 0.2},
        {"--coax-m", "6in", 6 * 0.0254},
        {"--coax-m", "+1e1ft", 3.048},
        {"--coax-m", "-5ft", -5 * 0.3048},
        {"--height-m", "33ft", 33 * 0.3048},
        {"--choke-at-m", "0ft", 0},
        {"--wire-mm", "2", 2},
        {"--wire-mm", "2mm", 2},
        {"--braid-mm", "0.25in", 6.35},
        {"--braid-mm", "0.25IN", 6.35},
        {"--freq-mhz", "7.1", 7.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        // Allows a few units in the last place, because the parser may round a conversion
        // differently from the product written in the table. The 20cm check after the loop allows
        // none.
        EXPECT_DOUBLE_EQ(parse_cli_value(c.option, c.text), c.value);
    }
    // 20cm reads as 0.2 does, to the last bit.
    EXPECT_EQ(parse_cli_value("--coax-m", "20cm"), 0.2);
}

TEST(LengthUnits, AUnitThatMakesNoSenseIsRefusedInOneLine) {
    struct Case {
        const char* option;
        const char* text;
        const char* message;
    };
    // Two kinds of refusal. A number with a unit the option lacks names that unit and lists the
    // accepted ones. Everything else is simply not a number: a unit alone, nan, an overflow such
    // as 1e999, a space before or after the unit, or any unit on --freq-mhz, which takes none.
    const Case cases[] = {
        {"--coax-m", "20mm",
         "--coax-m: '20mm': 'mm' is not a unit of this option; it takes m, cm, ft or in "
         "(a bare number is m)"},
        {"--coax-m", "20yd",
         "--coax-m: '20yd': 'yd' is not a unit of this option; it takes m, cm, ft or in "
         "(a bare number is m)"},
        {"--braid-mm", "0.5m",
         "--braid-mm: '0.5m': 'm' is not a unit of this option; it takes mm or in (a bare "
         "number is mm)"},
        {"--braid-mm", "1ft",
         "--braid-mm: '1ft': 'ft' is not a unit of this option; it takes mm or in (a bare "
         "number is mm)"},
        {"--freq-mhz", "7ft", "--freq-mhz: '7ft' is not a number"},
        {"--coax-m", "ft", "--coax-m: 'ft' is not a number"},
        {"--coax-m", "nan", "--coax-m: 'nan' is not a number"},
        {"--coax-m", "1e999ft", "--coax-m: '1e999ft' is not a number"},
        {"--coax-m", "20 ft", "--coax-m: '20 ft' is not a number"},
        {"--coax-m", "20ft ", "--coax-m: '20ft ' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        const std::string m = testing::expect_error<CliError>([&] { parse_cli_value(c.option, c.text); });
        EXPECT_EQ(m, c.message);
    }
}

// A bare value borrows the unit of the last value, and one with its own unit keeps it: 3m,10,20ft
// is 3 m, 3.048 m and 6.096 m. With no unit on the last value or before it, the option's own unit
// holds.
TEST(LengthUnits, ARangeOrListTakesTheUnitOfItsLastValue) {
    struct Case {
        const char* text;
        std::vector<double> values;  // m
    };
    const double ft = 0.3048;
    // A range need not land on its end. 3m:40ft:10ft starts at 3 m and steps by 3.048 m, so its
    // fourth value is 12.144 m; the next, 15.192 m, would pass the end at 12.192 m.
    const Case cases[] = {
        {"30:33:1ft", {30 * ft, 31 * ft, 32 * ft, 33 * ft}},
        {"30ft:33ft:1ft", {30 * ft, 31 * ft, 32 * ft, 33 * ft}},
        {"3m:40ft:10ft", {3, 3 + 10 * ft, 3 + 20 * ft, 3 + 30 * ft}},
        {"10,15,20ft", {10 * ft, 15 * ft, 20 * ft}},
        {"3m,10,20ft", {3, 10 * ft, 20 * ft}},
        {"5m:6m:50cm", {5, 5.5, 6}},
        {"500:600:50cm", {5, 5.5, 6}},
        {"10:12:1", {10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Range r = parse_range("--coax-m", c.text);
        // Must stop the test on a mismatch, since the loop below indexes the expected values by
        // the parsed count and could run past their end.
        ASSERT_EQ(r.count, c.values.size());
        for (std::size_t i = 0; i < r.count; ++i) EXPECT_NEAR(r.at(i), c.values[i], 1e-12) << i;
    }
    // A unit on the first or middle value does not spread to the bare ones after it. The text is
    // refused rather than read as a mix of feet and metres.
    for (const char* text : {"30ft:33:1", "10ft,15,20", "30:33ft:1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(testing::expect_error<CliError>([&] { parse_range("--coax-m", text); }),
                  "--coax-m: '" + std::string(text) +
                      "': a unit on an earlier value but not on the last; write it on the last (it is then the unit "
                      "of every bare value) or on every value");
    }
    // A wrong unit on the last value is reported against the whole range text, not just the part
    // 1mm.
    EXPECT_EQ(
        testing::expect_error<CliError>([&] { parse_range("--coax-m", "10:20:1mm"); }),
        "--coax-m: '10:20:1mm': 'mm' is not a unit of this option; it takes m, cm, ft or in (a bare number is m)");
}

// The refusal is narrow: exactly two values, no point, one digit after the comma, and no unit on
// the first value. So 15,5ft is refused but 15ft,5ft is a list, and 7,1 is refused but 7,10 is a
// list.
TEST(DecimalComma, TwoWholeNumbersWithAOneDigitSecondAreRefusedAsADecimal) {
    struct Case {
        const char* option;
        const char* text;
        const char* message;  // empty: a list, accepted
    };
    const Case cases[] = {
        {"--freq-mhz", "7,1",
         "--freq-mhz: '7,1': write 7.1 for a decimal (a list of two whose second is one digit "
         "is written 7,1.0)"},
        {"--coax-m", "15,5",
         "--coax-m: '15,5': write 15.5 for a decimal (a list of two whose second is one digit "
         "is written 15,5.0)"},
        {"--coax-m", "15,5ft",
         "--coax-m: '15,5ft': write 15.5ft for a decimal (a list of two whose second is one "
         "digit is written 15,5.0ft)"},
        {"--freq-mhz", "1,8",
         "--freq-mhz: '1,8': write 1.8 for a decimal (a list of two whose second is one digit "
         "is written 1,8.0)"},
        {"--freq-mhz", "14,2",
         "--freq-mhz: '14,2': write 14.2 for a decimal (a list of two whose second is one "
         "digit is written 14,2.0)"},
        // Real lists: more than two values, a second of two digits or
        // more, a point anywhere.
        {"--freq-mhz", "7,14", ""},
        {"--freq-mhz", "7,10", ""},
        {"--freq-mhz", "7,1,14", ""},
        {"--freq-mhz", "7,1.0", ""},
        {"--freq-mhz", "3.5,7", ""},
        {"--coax-m", "15ft,5ft", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        if (*c.message == '\0') {
            // It is not enough that the text is accepted: it must come back as several values, not
            // as one decimal.
            EXPECT_TRUE(parse_range(c.option, c.text).swept());
        } else {
            EXPECT_EQ(testing::expect_error<CliError>([&] { parse_range(c.option, c.text); }), c.message);
        }
    }
}

// Where calc wants a single value, a longer second part also counts as a decimal: 7,15 gets the
// hint 7.15 here, though a two-digit second makes a list for parse_range.
TEST(DecimalComma, OneValueOptionsSayUseAPoint) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {calc_with({"--length-m", "20,1", "--coax-m", "10", "--freq-mhz", "7.1"}),
         "--length-m: '20,1': use a point for decimals (20.1); calc takes one value here"},
        {calc_with({"--length-m", "20", "--coax-m", "10", "--freq-mhz", "7,15"}),
         "--freq-mhz: '7,15': use a point for decimals (7.15); calc takes one value here"},
        {calc_with(
             {"--length-m", "20", "--coax-m", "10", "--freq-mhz", "7.1", "--height-m", "8,5", "--route", "ground"}),
         "--height-m: '8,5' is not a number (use a point for decimals: 8.5)"},
        // A list that is no decimal keeps the message about ranges.
        {calc_with({"--length-m", "20", "--coax-m", "10", "--freq-mhz", "7,1.5"}),
         "--freq-mhz: '7,1.5' is a range or list: calc takes one value here; sweep takes ranges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        // Matching the whole of stderr also proves that the error is one line with nothing after
        // it.
        EXPECT_EQ(r.err, "coaxleak-cli: error: " + c.message + "\n");
    }
}

TEST(LengthUnits, FeetOnTheCommandLineGiveTheFiguresOfTheSameMetres) {
    const CliRun feet = run(calc_with({"--length-m", "66ft", "--coax-m", "33ft", "--freq-mhz", "7.1", "--json"}));
    const CliRun metres =
        run(calc_with({"--length-m", "20.1168", "--coax-m", "10.0584", "--freq-mhz", "7.1", "--json"}));
    // Without this, two runs that both failed with empty stdout would compare equal below.
    ASSERT_EQ(feet.rc, 0) << feet.err;
    // Compares the JSON as text: 66 ft is 20.1168 m and 33 ft is 10.0584 m, so every printed
    // figure has to agree.
    EXPECT_EQ(feet.out, metres.out);
    EXPECT_EQ(feet.err, "");
}

TEST(ManyWaves, AFrequencyFarAboveTheDipoleGetsANoticeAndTheSameFigures) {
    // 20 m at 7100 MHz: 473 wavelengths, a frequency typed in kHz.
    const auto at = [](const char* f) {
        return run(calc_with({"--length-m", "20", "--coax-m", "10", "--freq-mhz", f, "--json"}));
    };
    const CliRun khz = at("7100");
    EXPECT_EQ(khz.rc, 0);
    // The count fits length times MHz over 300: 20 * 7100 / 300 = 473.3. By the same sum 300 MHz
    // gives exactly 20 waves and 301 MHz gives 20.07, printed as 20.1. A more exact speed of light
    // would shift both this text and the limit.
    EXPECT_EQ(khz.err,
              "coaxleak-cli: note: 7100 MHz: the dipole (20 m) is 473.3 wavelengths long there; kHz? (7100 kHz is "
              "7.1 MHz)\n");
    // The notice only asks; the run still uses 7100 MHz and does not change it to 7.1.
    EXPECT_NE(khz.out.find("\"F\":7100,"), std::string::npos);
    // 20 waves is the limit: 300 MHz is silent, 301 MHz is not.
    EXPECT_EQ(at("300").err, "");
    EXPECT_NE(at("301").err.find("20.1 wavelengths"), std::string::npos);
    EXPECT_EQ(at("7.1").err, "");
    // In a sweep the highest frequency counts, once.
    const CliRun sweep = run({"sweep", "--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10",
                              "--coax-m", "10", "--freq-mhz", "7,7100"});
    EXPECT_EQ(sweep.rc, 0);
    // Equal to the calc notice to the letter, so 7 MHz, at about 0.47 wavelengths, adds no line of
    // its own.
    EXPECT_EQ(sweep.err, khz.err);
}

}  // namespace
}  // namespace coaxleak
