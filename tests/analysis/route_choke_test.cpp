// SPDX-License-Identifier: GPL-3.0-or-later
// A choke at the top of the braid line, by way of the route model, against the
// choke subcommand's own figures: the same numbers, bit for bit.
#include <gtest/gtest.h>

#include <limits>

#include "analysis/choke.h"
#include "analysis/route.h"
#include "model/braid_line.h"
#include "model/model.h"

using namespace coaxleak::analysis;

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

TEST(RouteChoke, ChokeRunAlongTheDefaultRouteAtTheTopIsTodaysChokeRun) {
    const CaseData base = case_inputs(10.2, 1.65, 10.5, 9.5, 5, 0);
    const Impedance z50{50, 0};
    for (const double target : {std::numeric_limits<double>::quiet_NaN(), 2.0}) {
        for (const double f : {7.1, 14.15, 21.3}) {
            const ChokePoint want = choke_at(base, f, 700, -300, target, z50);
            const ChokePoint got = choke_at(base, f, 700, -300, target, z50, CaseRoute{}, 0);
            EXPECT_EQ(got.rch, want.rch);
            EXPECT_EQ(got.cd.U3, want.cd.U3);
            EXPECT_EQ(got.cd.SWR, want.cd.SWR);
            EXPECT_EQ(got.ch.I3, want.ch.I3);
            EXPECT_EQ(got.ch.U3, want.ch.U3);
            EXPECT_EQ(got.ch.P_LOAD, want.ch.P_LOAD);
            EXPECT_EQ(got.ch.SWR, want.ch.SWR);
            EXPECT_EQ(got.ch.R5, want.ch.R5);
        }
    }
}

TEST(RouteChoke, ChokeFurtherDownMovesTheCurrentNotTheTarget) {
    // A 40 m dipole 10 m up, 21 m of coax along the ground (half a wave): a
    // choke at the top stops the braid current at the feed point, one half a
    // wave down sits where the current is small and does little.
    const CaseData base = case_inputs(20.07, 2, 21.13, 7, 10, 0);
    CaseRoute r;
    r.route = BraidRoute::ground;
    r.height = 10.56;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ChokePoint none = choke_at(base, 7.1, 0, 0, nan, PROGRAM_Z0, r, 0);
    const ChokePoint top = choke_at(base, 7.1, 2000, 0, nan, PROGRAM_Z0, r, 0);
    const ChokePoint mid = choke_at(base, 7.1, 2000, 0, nan, PROGRAM_Z0, r, 10.56);
    EXPECT_LT(top.ch.I3, 0.2 * none.ch.I3);
    EXPECT_LT(top.braid_with.I3MAX, 0.5 * none.braid_with.I3MAX);
    EXPECT_GT(mid.ch.I3, 0.5 * none.ch.I3);
    // A target is met at any position where the choke can meet it.
    const ChokePoint t = choke_at(base, 7.1, 0, 0, 1.0, PROGRAM_Z0, r, 0);
    ASSERT_TRUE(t.reached);
    EXPECT_LE(t.ch.U3, 1.0);
}

TEST(RouteChoke, CurrentTargetsFindTheLeastResistanceThatMeetsThem) {
    // Each aim's figure at the least resistance is at the target, and a hair
    // less resistance leaves it above; a target already met needs no choke.
    const CaseData base = case_inputs(20.07, 2, 21.13, 7, 10, 0);
    CaseRoute ground;
    ground.route = BraidRoute::ground;
    ground.height = 10.56;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Aim {
        ChokeAim aim;
        double (*figure)(const ChokePoint&);
    };
    const Aim aims[] = {{ChokeAim::u3, [](const ChokePoint& p) { return p.ch.U3; }},
                        {ChokeAim::i3, [](const ChokePoint& p) { return p.ch.I3; }},
                        {ChokeAim::i_shack, [](const ChokePoint& p) { return p.braid_with.I_SHACK; }}};
    for (const CaseRoute& route : {CaseRoute{}, ground}) {
        for (const Aim& a : aims) {
            for (const double x : {0.0, 400.0}) {
                const ChokePoint none = choke_at(base, 7.1, 0, x, nan, PROGRAM_Z0, route, 0);
                const double start = a.figure(none);
                SCOPED_TRACE(::testing::Message() << static_cast<int>(a.aim) << " x " << x << " from " << start);
                for (const double share : {0.5, 0.1}) {
                    const double target = share * start;
                    const ChokePoint t = choke_at(base, 7.1, 0, x, target, PROGRAM_Z0, route, 0, a.aim);
                    ASSERT_TRUE(t.reached);
                    EXPECT_LE(a.figure(t), target);
                    const ChokePoint less = choke_at(base, 7.1, t.rch * (1 - 1e-9), x, nan, PROGRAM_Z0, route, 0);
                    EXPECT_GT(a.figure(less), target);
                }
                const ChokePoint met = choke_at(base, 7.1, 0, x, 1.01 * start, PROGRAM_Z0, route, 0, a.aim);
                EXPECT_EQ(met.rch, 0);
            }
        }
    }
}

}  // namespace
}  // namespace coaxleak
