// SPDX-License-Identifier: GPL-3.0-or-later
// The feed network on its own, and the one table of the figures of a case.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "model/figures.h"
#include "model/model.h"
#include "support/examples.h"

namespace coaxleak {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Ordinary stations and inputs at the model's edges (huge values give
// infinities and NaN, which must come through unchanged too).
const CaseData kCases[] = {
    testing::EXAMPLE_1.inputs,
    testing::EXAMPLE_2.inputs,
    testing::FULL_WAVE.inputs,
    testing::MINIMA.inputs,
    case_inputs(1e36, 2, 10, 6.4, 10, 7.1),
    case_inputs(20, 2, 10, 6.4, 1e300, 7.1),
    case_inputs(20, 2, 1e36, 6.4, 10, 7.1),
    case_inputs(1000, 4, 60, 12, 50, 1000),
};

TEST(FeedNetwork, UnloadedNetworkGivesCalculatesFiguresBitForBit) {
    for (CaseData cd : kCases) {
        SCOPED_TRACE(::testing::Message() << cd.L << " " << cd.H << " " << cd.RG << " " << cd.F);
        CALCULATE(cd);
        const FeedFigures f = solve_feed(feed_network(cd));
        const double pairs[][2] = {{f.R4, cd.R4}, {f.X4, cd.X4}, {f.R5, cd.R5}, {f.X5, cd.X5},  {f.I1, cd.I1},
                                   {f.I2, cd.I2}, {f.I3, cd.I3}, {f.P1, cd.P1}, {f.P2, cd.P2},  {f.P3, cd.P3},
                                   {f.U1, cd.U1}, {f.U2, cd.U2}, {f.U3, cd.U3}, {f.SWR, cd.SWR}};
        for (const auto& p : pairs) EXPECT_EQ(bits(p[0]), bits(p[1]));
    }
}

TEST(FeedNetwork, ALoadDividesTheCurrentAsTheComplexCircuitDoes) {
    CaseData cd = testing::EXAMPLE_1.inputs;
    CALCULATE(cd);
    using Z = std::complex<double>;
    const Z z1{cd.RIN1, cd.XIN1};
    for (const Z load : {Z{0, 0}, Z{500, 0}, Z{100, -300}, Z{2000, 1500}}) {
        SCOPED_TRACE(load.real());
        FeedNetwork net = feed_network(cd);
        net.load = {load.real(), load.imag()};
        const FeedFigures f = solve_feed(net);
        const Z zc = Z{cd.RCOAX, cd.XCOAX} + load;
        const Z z4 = zc * z1 / (zc + z1);
        const Z z5 = z1 + z4;
        EXPECT_NEAR(f.R5, z5.real(), 1e-9 * std::abs(z5));
        EXPECT_NEAR(f.X5, z5.imag(), 1e-9 * std::abs(z5));
        EXPECT_NEAR(f.I2, std::abs(zc / (zc + z1)), 1e-12);
        EXPECT_NEAR(f.I3, std::abs(z1 / (zc + z1)), 1e-12);
        // The braid radiates its own RCOAX I3^2; the load only dissipates.
        EXPECT_DOUBLE_EQ(f.P3, cd.RCOAX * f.I3 * f.I3 / (cd.R3 / 2 / cd.RR3 + 1));
        EXPECT_DOUBLE_EQ(f.P_LOAD, load.real() * f.I3 * f.I3);
        EXPECT_NEAR(f.U1 + f.U2 + f.U3, 100, 1e-9);
        EXPECT_EQ(f.SWR, feed_swr(f.R5, f.X5).SWR);
    }
}

TEST(FeedSwr, AgainstAnotherFeedline) {
    // 50 ohms, worked by hand: Z = 100 + j50 gives |Z - 50|^2 = 5000 and
    // |Z + 50|^2 = 25000, so Y = sqrt(1/5) and SWR = (1 + Y) / (1 - Y).
    const double y = std::sqrt(0.2);
    const FeedMatch m = feed_swr(100, 50, Impedance{50, 0});
    EXPECT_DOUBLE_EQ(m.Y, y);
    EXPECT_DOUBLE_EQ(m.SWR, (1 + y) / (1 - y));  // 2.618...
    EXPECT_DOUBLE_EQ(feed_swr(50, 0, Impedance{50, 0}).SWR, 1);
    // The program's own line is the default, bit for bit.
    EXPECT_EQ(bits(feed_swr(60, -90).SWR), bits(feed_swr(60, -90, PROGRAM_Z0).SWR));
}

TEST(Figures, TheTableHoldsEveryFieldOfCaseDataOnceInOrder) {
    // Every double of CaseData sits before CHOICE; the table must name each,
    // in declaration order, then the two losses.
    const std::size_t doubles = offsetof(CaseData, CHOICE) / sizeof(double);
    const auto figures = all_figures();
    ASSERT_EQ(figures.size(), doubles + 2);
    CaseData probe;
    const auto* base = reinterpret_cast<const unsigned char*>(&probe);
    std::set<std::string> names;
    for (std::size_t i = 0; i < doubles; ++i) {
        ASSERT_NE(figures[i].field, nullptr) << figures[i].name;
        const auto* at = reinterpret_cast<const unsigned char*>(&(probe.*figures[i].field));
        EXPECT_EQ(static_cast<std::size_t>(at - base), i * sizeof(double)) << figures[i].name;
        EXPECT_TRUE(names.insert(figures[i].name).second) << figures[i].name;
        EXPECT_STRNE(figures[i].unit, "");
        EXPECT_STRNE(figures[i].meaning, "");
    }
    EXPECT_STREQ(figures[doubles].name, "TX_LOSS_DB");
    EXPECT_STREQ(figures[doubles + 1].name, "RX_LOSS_S");
    EXPECT_EQ(find_figure("U3"), &figures[38]);
    EXPECT_EQ(find_figure("nope"), nullptr);
}

}  // namespace
}  // namespace coaxleak
