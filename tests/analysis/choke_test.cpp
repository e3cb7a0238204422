// SPDX-License-Identifier: GPL-3.0-or-later
// The choke on the feed network against the model itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/choke.h"
#include "model/model.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

// Worked examples of the model and a few ordinary stations.
const CaseData CASES[] = {
    case_inputs(20, 2, 10, 6.4, 10, 7.1),      case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15),
    case_inputs(40, 2.07, 20.5, 9.5, 3, 7.05), case_inputs(1, 0.1, 1, 1, 0.001, 1),
    case_inputs(41, 1.5, 12, 5, 30, 3.6),      case_inputs(5.2, 2, 8, 7, 1, 28.5),
};

TEST(Choke, ZeroChokeReproducesTheModelExactly) {
    // Each case is taken by value because CALCULATE writes its results into the struct, and CASES
    // is const.
    for (CaseData cd : CASES) {
        SCOPED_TRACE(cd.F);
        CALCULATE(cd);
        // Needs the results CALCULATE has just left in cd. The comparisons below are exact, so
        // even a rounding difference on the zero-choke path fails.
        const ChokeFigures z = apply_choke(cd, 0, 0);
        EXPECT_EQ(z.R4, cd.R4);
        EXPECT_EQ(z.X4, cd.X4);
        EXPECT_EQ(z.R5, cd.R5);
        EXPECT_EQ(z.X5, cd.X5);
        EXPECT_EQ(z.I1, cd.I1);
        EXPECT_EQ(z.I2, cd.I2);
        EXPECT_EQ(z.I3, cd.I3);
        EXPECT_EQ(z.P1, cd.P1);
        EXPECT_EQ(z.P2, cd.P2);
        EXPECT_EQ(z.P3, cd.P3);
        EXPECT_EQ(z.U1, cd.U1);
        EXPECT_EQ(z.U2, cd.U2);
        EXPECT_EQ(z.U3, cd.U3);
        EXPECT_EQ(z.SWR, cd.SWR);
        EXPECT_EQ(z.P_LOAD, 0);
    }
}

TEST(Choke, MoreResistanceLowersBraidCurrentAndShareMonotonically) {
    for (CaseData cd : CASES) {
        SCOPED_TRACE(cd.F);
        CALCULATE(cd);
        for (const double x : {0.0, 300.0, -300.0}) {
            // The baseline is zero resistance at the same reactance, not the bare model, so only
            // the effect of R is judged.
            ChokeFigures prev = apply_choke(cd, 0, x);
            // Geometric steps, 1, 1.5, 2.25 and so on up to about 970,740: 35 resistances over six
            // decades.
            for (double r = 1; r <= 1e6; r *= 1.5) {
                const ChokeFigures c = apply_choke(cd, r, x);
                // Strict, so a plateau between neighbouring steps fails too.
                ASSERT_LT(c.I3, prev.I3) << "R " << r << " X " << x;
                ASSERT_LT(c.U3, prev.U3) << "R " << r << " X " << x;
                // Shares still add up; the braid still radiates RCOAX I3^2 over its divisor.
                ASSERT_NEAR(c.U1 + c.U2 + c.U3, 100, 1e-9);
                ASSERT_DOUBLE_EQ(c.P3, cd.RCOAX * c.I3 * c.I3 / (cd.R3 / 2 / cd.RR3 + 1));
                ASSERT_DOUBLE_EQ(c.P_LOAD, r * c.I3 * c.I3);
                prev = c;
            }
        }
    }
}

TEST(Choke, LeastResistanceMeetsTheTargetAndNoLessDoes) {
    CaseData cd = case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15);  // U3 about 17.8 %
    CALCULATE(cd);
    for (const double target : {10.0, 1.0, 0.1}) {
        SCOPED_TRACE(target);
        const double r = least_choke_r(cd, 0, target);
        // Stops here if no finite resistance was found, since the two checks below would mean
        // nothing.
        ASSERT_TRUE(std::isfinite(r));
        EXPECT_LE(apply_choke(cd, r, 0).U3, target);
        // Because U3 falls strictly as R grows, passing at r and failing one part in 1e9 lower
        // (999.999999 for 1000) pins r as the least.
        EXPECT_GT(apply_choke(cd, r * (1 - 1e-9), 0).U3, target);
    }
    EXPECT_EQ(least_choke_r(cd, 0, 50), 0);  // already below 50 %
}

}  // namespace
}  // namespace coaxleak
