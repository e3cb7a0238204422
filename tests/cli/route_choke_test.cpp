// A choke at the top of the braid line, by way of the route model, against the
// choke subcommand's own figures: the same numbers, bit for bit.
#include <gtest/gtest.h>

#include "analysis/choke.h"
#include "model/braid_line.h"
#include "model/model.h"

namespace coaxleak {
namespace {

TEST(RouteChoke, TopChokeIsTheChokeAtTheTopEnd) {
    struct Case {
        CaseData in;
        double R, X;
    };
    const Case cases[] = {
        {case_inputs(20, 2, 10, 6.4, 10, 7.1), 500, 0},
        {case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15), 1200, -700},
        {case_inputs(40, 2.07, 20.5, 9.5, 3, 7.05), 80, 2500},
        {case_inputs(1, 0.1, 1, 1, 0.001, 1), 0, 0},
    };
    for (const Case& c : cases) {
        CaseData today = c.in;
        CALCULATE(today);
        const ChokeFigures want = apply_choke(today, c.R, c.X);
        CaseData got = c.in;
        BraidFigures bf;
        const BraidChoke top{0, c.R, c.X};
        calculate_route(got, BraidPath{}, &top, bf);
        EXPECT_EQ(got.R4, want.R4);
        EXPECT_EQ(got.X4, want.X4);
        EXPECT_EQ(got.R5, want.R5);
        EXPECT_EQ(got.X5, want.X5);
        EXPECT_EQ(got.I2, want.I2);
        EXPECT_EQ(got.I3, want.I3);
        EXPECT_EQ(got.P1, want.P1);
        EXPECT_EQ(got.P2, want.P2);
        EXPECT_EQ(got.P3, want.P3);
        EXPECT_EQ(got.U1, want.U1);
        EXPECT_EQ(got.U2, want.U2);
        EXPECT_EQ(got.U3, want.U3);
        EXPECT_EQ(got.SWR, want.SWR);
        EXPECT_EQ(bf.P_CHOKE, want.P_LOAD);
        // The braid below the choke is today's braid.
        EXPECT_EQ(got.RCOAX, today.RCOAX);
        EXPECT_EQ(got.XCOAX, today.XCOAX);
    }
}

}  // namespace
}  // namespace coaxleak
