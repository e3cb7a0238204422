// SPDX-License-Identifier: GPL-3.0-or-later
// Number and range parsing, and the minima of the six inputs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/options.h"
#include "support/expect_error.h"

using namespace coaxleak::analysis;
using namespace coaxleak::cli;

namespace coaxleak {
namespace {

TEST(ParseCliNumber, AcceptsDecimalsAndRejectsEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Several of the refused texts are ones strtod would take whole or in part: "nan", "inf",
    // "0x10", " 1" with its leading space, and the 1 of "1x". "1e999" is well formed but overflows
    // a double.
    const Case cases[] = {
        {"7.1", true, 7.1},  {"+2.5", true, 2.5}, {"-3", true, -3},  {"1e3", true, 1000}, {"0.001", true, 0.001},
        {"", false, 0},      {"abc", false, 0},   {"1x", false, 0},  {"nan", false, 0},   {"inf", false, 0},
        {"1e999", false, 0}, {"+-1", false, 0},   {"--1", false, 0}, {" 1", false, 0},    {"1 ", false, 0},
        {"0x10", false, 0},  {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(parse_cli_number("--f", c.text), c.value);
        } else {
            const std::string m = testing::expect_error<CliError>([&] { parse_cli_number("--f", c.text); }, "--f: ");
            EXPECT_EQ(m.find('\n'), std::string::npos);
        }
    }
}

TEST(ParseRange, CountsPointsUpToHalfAStepBeyondStop) {
    struct Case {
        const char* text;
        std::size_t count;
        double last;
    };
    // The counts agree with floor((stop - start) / step + 0.5) + 1. For 30:1:-1 that is
    // floor(29.5) + 1 = 30; for 5:5:1 it is floor(0.5) + 1 = 1. A lone number is a range of one
    // point.
    const Case cases[] = {
        {"1:30:0.01", 2901, 1 + 2900 * 0.01},  // 29/0.01 is 2899.99..., stop still included
        {"1:30:0.001", 29001, 1 + 29000 * 0.001},
        {"0:1:0.3", 4, 0.3 * 3},    // 1.2 would be 0.2 past stop, more than half a step
        {"0:1:0.4", 4, 0.4 * 3},    // 1.2 is exactly half a step past: included
        {"0:1:0.45", 3, 0.45 * 2},  // 1.35 is 0.35 past, more than 0.225
        {"30:1:-1", 30, 1},
        {"5:5:1", 1, 5},
        {"5:5:-1", 1, 5},
        {"7.1", 1, 7.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Range r = parse_range("--x", c.text);
        EXPECT_EQ(r.count, c.count);
        // Exact equality holds because the expected values are written as start plus index times
        // step, with a single rounding of the product.
        EXPECT_EQ(r.at(r.count - 1), c.last);
    }
}

TEST(ParseRange, PointsAreComputedAfreshNotAccumulated) {
    const Range r = parse_range("--x", "1:30:0.01");
    double accumulated = r.start;
    bool differs = false;
    for (std::size_t i = 0; i < r.count; ++i) {
        ASSERT_EQ(r.at(i), 1 + static_cast<double>(i) * 0.01);
        // Both values belong to point i here, since the sum is advanced afterwards. They start out
        // equal at i = 0.
        differs = differs || accumulated != r.at(i);
        accumulated += 0.01;
    }
    EXPECT_TRUE(differs);  // a running sum would have drifted
}

TEST(ParseRange, RejectsBadRanges) {
    // Covered are a zero step, a step pointing away from stop, two or four parts, a part that is
    // empty or no finite number, and a range too long to accept: 0:1e9:1e-3 would have about 1e12
    // points.
    const char* bad[] = {"1:30:0", "1:30:-0.1", "30:1:0.1", "1:30",       "1:30:1:2", "a:30:1",
                         "1:b:1",  "1:30:c",    "::",       "0:1e9:1e-3", "1:30:nan"};
    for (const char* t : bad) {
        SCOPED_TRACE(t);
        EXPECT_THROW(parse_range("--x", t), CliError);
    }
}

TEST(ApplyMinima, RaisesEachLowValueWithOneNoticeLine) {
    CaseData cd;
    cd.L = 0.5;    // below 1
    cd.DIA = 0.1;  // at its minimum: stays, no notice
    cd.H = 10;
    cd.DIA2 = -4;  // below 1
    cd.RG = 0;     // below 0.001
    cd.F = 7.1;
    std::ostringstream err;
    // The case is changed in place, and the result says whether anything was raised.
    EXPECT_TRUE(apply_minima(cd, err));
    EXPECT_EQ(cd.L, MIN_L);
    EXPECT_EQ(cd.DIA, 0.1);
    EXPECT_EQ(cd.H, 10);
    EXPECT_EQ(cd.DIA2, MIN_DIA2);
    EXPECT_EQ(cd.RG, MIN_RG);
    EXPECT_EQ(cd.F, 7.1);
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // Each notice quotes the value as the user gave it, not the minimum that replaced it.
    EXPECT_NE(text.find("--length-m 0.5"), std::string::npos);
    EXPECT_NE(text.find("--braid-mm -4"), std::string::npos);
    EXPECT_NE(text.find("--ground-ohm 0"), std::string::npos);

    // A second pass finds each value at or above its minimum, so it reports no change and stays
    // silent.
    std::ostringstream quiet;
    EXPECT_FALSE(apply_minima(cd, quiet));
    EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace coaxleak
