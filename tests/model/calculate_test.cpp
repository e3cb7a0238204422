// SPDX-License-Identifier: GPL-3.0-or-later
// The feedline model: both worked examples step by step, the full-wave and
// the all-minima cases, the feedline SWR on its own, and the properties that
// tie the steps together.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/digits.h"
#include "model/model.h"
#include "support/examples.h"

namespace coaxleak {
namespace {

using testing::sig;

using testing::EXAMPLE_1;
using testing::EXAMPLE_2;
using testing::FULL_WAVE;
using testing::MINIMA;

CaseData example1() { return EXAMPLE_1.inputs; }
CaseData example2() { return EXAMPLE_2.inputs; }

using Getter = double (*)(const CaseData&, const CalculateLocals&);
struct Step {
    const char* what;
    bool local;  // a working value of CALCULATE, not a CaseData field
    Getter get;
    const char* ex1;  // published figures, nine significant digits
    const char* ex2;
};

#define FIELD(name) #name, false, [](const CaseData& c, const CalculateLocals&) { return c.name; }
#define LOCAL(name, step) \
#name " (step " #step ")", true, [](const CaseData&, const CalculateLocals& l) { return l.name; }

const Step kWorked[] = {
    {FIELD(OMEGA), "44.6106157", "88.9070721"},
    {FIELD(LAMBDA), "42.2535211", "21.2014134"},
    {FIELD(ROT), "547.765652", "532.633558"},
    {FIELD(RWIRE), "0.111024272", "0.189982251"},
    {FIELD(BT), "0.148702052", "0.296356907"},
    {LOCAL(ARG6, 6), "1.48702052", "1.51142023"},
    {FIELD(RRT), "31.0123285", "32.5882165"},
    {FIELD(RT), "6.31348997", "12.9696750"},
    {FIELD(AT), "0.00576294804", "0.0121750449"},
    {FIELD(XOT), "-21.2286578", "-21.8818504"},
    {FIELD(L1), "10", "5.1"},
    {FIELD(B1), "1.48702052", "1.51142023"},
    {LOCAL(A1, 12), "0.0576294804", "0.0620927291"},
    {LOCAL(E15, 15), "0.0579703282", "0.0622313499"},
    {LOCAL(J16, 16), "-0.0836921215", "-0.0592165656"},
    {FIELD(RIN1), "29.9774832", "31.8507372"},
    {FIELD(XIN1), "-47.0743017", "-32.9024671"},
    {FIELD(RO3), "422.831374", "402.059155"},
    {FIELD(B3), "1.48702052", "3.11174752"},
    {FIELD(RR3), "31.0123285", "100.699509"},
    {FIELD(R3), "0.346950849", "0.346467632"},
    {LOCAL(A3, 23), "0.0737547067", "0.250890302"},
    {FIELD(XO3), "-20.9720064", "-32.4167505"},
    {LOCAL(C28, 28), "-0.953900856", "-0.975588364"},
    {LOCAL(D29, 29), "0.00223364481", "0.00194405631"},
    {LOCAL(E31, 31), "6.00463205", "0.257529734"},
    {LOCAL(J32, 32), "5.04004015", "-0.0269444463"},
    {FIELD(RCOAX), "2644.64657", "102.668736"},
    {FIELD(XCOAX), "2005.15792", "-19.1815385"},
    {FIELD(R4), "30.8011096", "27.0447758"},
    {FIELD(X4), "-46.6220480", "-19.1823573"},
    {FIELD(R5), "60.7785928", "58.8955131"},
    {FIELD(X5), "-93.6963497", "-52.0848244"},
    {FIELD(I1), "1", "1"},
    {FIELD(I2), "1.00123282", "0.724053923"},
    {FIELD(I3), "0.0168364445", "0.317457762"},
    {FIELD(P1), "29.4503218", "31.3841816"},
    {FIELD(P2), "29.5229806", "16.4532854"},
    {FIELD(P3), "0.745496900", "10.3291275"},
    {FIELD(U1), "49.3149932", "53.9556800"},
    {FIELD(U2), "49.4366614", "28.2864856"},
    {FIELD(U3), "1.24834543", "17.7578344"},
    {LOCAL(Y53, 53), "0.558610484", "0.364321418"},
    {FIELD(SWR), "3.53114523", "2.14624412"},
};

TEST(Calculate, WorkedExamplesAtEveryStep) {
    CaseData cd1 = example1(), cd2 = example2();
    CalculateLocals l1, l2;
    CALCULATE(cd1, l1);
    CALCULATE(cd2, l2);
    for (const Step& s : kWorked) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(sig(s.get(cd1, l1)), sig(s.ex1)) << "example 1";
        EXPECT_EQ(sig(s.get(cd2, l2)), sig(s.ex2)) << "example 2";
    }
    // The strip counts of the two integrals (steps 6 and 21).
    EXPECT_EQ(radohms_strips(l1.ARG6), 12);
    EXPECT_EQ(radohms_strips(cd1.B3), 12);
    EXPECT_EQ(radohms_strips(l2.ARG6), 18);
    EXPECT_EQ(radohms_strips(cd2.B3), 24);
}

TEST(Calculate, FullWaveDipole) {
    CaseData cd = FULL_WAVE.inputs;
    CALCULATE(cd);
    EXPECT_EQ(sig(cd.RIN1), sig("1690.79211"));
    EXPECT_EQ(sig(cd.XIN1), sig("1491.81515"));
    EXPECT_EQ(sig(cd.U1), sig("94.2246896"));
    EXPECT_EQ(sig(cd.U2), sig("0.242681577"));
    EXPECT_EQ(sig(cd.U3), sig("5.53262884"));
    EXPECT_EQ(sig(cd.SWR), sig("40.2456455"));
}

TEST(Calculate, AllInputsAtTheirMinima) {
    CaseData cd = MINIMA.inputs;
    CALCULATE(cd);
    // RIN1 is a small difference of large terms: only its first four digits
    // are independent of the rounding of the arithmetic.
    EXPECT_EQ(sig(cd.RIN1, 4), "0.1389");
    EXPECT_EQ(sig(cd.XIN1, 5), "-53578");
    EXPECT_EQ(sig(cd.U3, 4), "97.98");
    EXPECT_EQ(sig(cd.SWR, 5), "26781");
    EXPECT_GT(cd.RRT, 0);
    EXPECT_GT(cd.RR3, 0);
}

TEST(FeedSwr, TheLastTwoStepsAlone) {
    const struct {
        double R5, X5;
        const char* Y;
        const char* SWR;
    } cases[] = {
        {75, -2, "0", "1"},  // matched to 75 - j2: no reflection at all
        {75, 0, nullptr, "1.02702459"},
        {50, 0, nullptr, "1.50191804"},
        {60.7785928, -93.6963497, nullptr, "3.53114523"},  // example 1's feed point
        {58.8955131, -52.0848244, nullptr, "2.14624412"},  // example 2's
        {0, 0, "1", "inf"},                                // a short: total reflection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.R5);
        const FeedMatch m = feed_swr(c.R5, c.X5);
        if (c.Y != nullptr) {
            EXPECT_EQ(sig(m.Y), sig(c.Y));
        }
        EXPECT_EQ(sig(m.SWR), sig(c.SWR));
    }
}

TEST(Calculate, SwrComesFromTheFeedPoint) {
    CaseData cd = example2();
    CalculateLocals l;
    CALCULATE(cd, l);
    const FeedMatch m = feed_swr(cd.R5, cd.X5);
    EXPECT_EQ(cd.SWR, m.SWR);
    EXPECT_EQ(l.Y53, m.Y);
}

// Inputs of practical size, to check the properties on more than the two examples.
const CaseData kSpread[] = {
    EXAMPLE_1.inputs,
    EXAMPLE_2.inputs,
    FULL_WAVE.inputs,
    case_inputs(84, 2.5, 15, 7, 25, 1.85),
    case_inputs(5.3, 1, 30, 5, 0.5, 28.4),
    case_inputs(1000, 4, 60, 12, 50, 1000),
    case_inputs(2, 0.5, 3, 1, 0.001, 145),
    case_inputs(143, 3, 1, 10, 100, 3.6),
};

TEST(Calculate, BraidAsLongAsHalfTheDipoleMatchesIt) {
    // Example 1: the two electrical lengths come out as the same double.
    CaseData ex1 = example1();
    CALCULATE(ex1);
    EXPECT_EQ(ex1.B3, ex1.B1);
    EXPECT_EQ(ex1.RR3, ex1.RRT);
    // In general B3 and B1 are rounded along different paths and may differ
    // in the last bit; the two integrals then differ by about R ulps.
    constexpr double eps = std::numeric_limits<double>::epsilon();
    for (CaseData cd : kSpread) {
        cd.H = cd.L / 2;
        SCOPED_TRACE(cd.L);
        CALCULATE(cd);
        EXPECT_NEAR(cd.B3, cd.B1, 2 * eps * cd.B1);
        EXPECT_EQ(radohms_strips(cd.B3), radohms_strips(cd.B1));
        EXPECT_NEAR(cd.RR3, cd.RRT, 64 * eps * std::fmax(1, cd.B1) * cd.RRT);
    }
}

TEST(Calculate, BraidAndGroundLeaveTheHalfDipoleAlone) {
    for (const CaseData& base : kSpread) {
        SCOPED_TRACE(base.L);
        CaseData ref = base;
        CALCULATE(ref);
        for (double DIA2 : {1.0, 3.3, 50.0}) {
            for (double RG : {0.001, 7.0, 600.0}) {
                CaseData cd = base;
                cd.DIA2 = DIA2;
                cd.RG = RG;
                CALCULATE(cd);
                EXPECT_EQ(cd.RIN1, ref.RIN1);
                EXPECT_EQ(cd.XIN1, ref.XIN1);
            }
        }
    }
}

TEST(Calculate, SharesAddUpToOneHundred) {
    for (CaseData cd : kSpread) {
        SCOPED_TRACE(cd.L);
        CALCULATE(cd);
        EXPECT_NEAR(cd.U1 + cd.U2 + cd.U3, 100, 4 * 100 * std::numeric_limits<double>::epsilon());
        EXPECT_GT(cd.U3, 0);
    }
}

TEST(Calculate, ReadsNothingButTheSixInputs) {
    // Derived fields left over from another case, or never written, must not
    // leak into the figures.
    for (const CaseData& base : kSpread) {
        SCOPED_TRACE(base.L);
        CaseData clean = base;
        CALCULATE(clean);
        CaseData dirty = case_inputs(1, 1, 1, 1, 1, 1);
        CALCULATE(dirty);
        dirty.ROT = dirty.RRT = dirty.RR3 = dirty.RCOAX = std::numeric_limits<double>::quiet_NaN();
        dirty.L = base.L;
        dirty.DIA = base.DIA;
        dirty.H = base.H;
        dirty.DIA2 = base.DIA2;
        dirty.RG = base.RG;
        dirty.F = base.F;
        CALCULATE(dirty);
        const CalculateLocals none;
        for (const Step& s : kWorked) {
            if (!s.local) {
                EXPECT_EQ(s.get(dirty, none), s.get(clean, none)) << s.what;
            }
        }
    }
}

}  // namespace
}  // namespace coaxleak
