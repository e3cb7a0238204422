// SPDX-License-Identifier: GPL-3.0-or-later
// A choke's impedance between the frequencies of its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "analysis/choke_table.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

// A ferrite choke's datasheet: R rises to a peak near 14 MHz and falls, X
// goes from inductive to capacitive through its self-resonance; the points are
// unevenly spaced in frequency, as datasheets list them.
const std::vector<ChokeTablePoint> FERRITE = {{1.8, 40, 180},  {3.5, 150, 420},  {7, 600, 700},  {10.1, 1400, 300},
                                              {14, 2200, -50}, {21, 1500, -700}, {28, 900, -650}};

TEST(ChokeTable, ExactAtEveryListedFrequency) {
    const ChokeTable t(FERRITE);
    for (const ChokeTablePoint& p : FERRITE) {
        SCOPED_TRACE(p.f_mhz);
        const ChokeTablePoint z = t.at(p.f_mhz);
        EXPECT_EQ(z.r, p.r);
        EXPECT_EQ(z.x, p.x);
    }
}

TEST(ChokeTable, BetweenTwoPointsItMovesOneWayAndStaysBetweenThem) {
    // Where the listed values rise (or fall) from one point to the next, the
    // curve does too, and never leaves the two values' span: no overshoot at
    // the resistance's peak or the reactance's turn.
    const ChokeTable t(FERRITE);
    for (std::size_t i = 0; i + 1 < FERRITE.size(); ++i) {
        const ChokeTablePoint& a = FERRITE[i];
        const ChokeTablePoint& b = FERRITE[i + 1];
        SCOPED_TRACE(a.f_mhz);
        ChokeTablePoint prev = a;
        for (int k = 1; k <= 400; ++k) {
            const double f = a.f_mhz * std::pow(b.f_mhz / a.f_mhz, k / 400.0);
            const ChokeTablePoint z = k == 400 ? t.at(b.f_mhz) : t.at(f);
            for (const auto& [now, was, lo, hi] :
                 {std::tuple{z.r, prev.r, a.r, b.r}, std::tuple{z.x, prev.x, a.x, b.x}}) {
                if (hi >= lo) {
                    ASSERT_GE(now, was - 1e-9) << f;
                } else {
                    ASSERT_LE(now, was + 1e-9) << f;
                }
                ASSERT_GE(now, std::min(lo, hi) - 1e-9) << f;
                ASSERT_LE(now, std::max(lo, hi) + 1e-9) << f;
            }
            prev = z;
        }
    }
}

TEST(ChokeTable, SmoothThroughEachInteriorPoint) {
    // The slope in log frequency just below a listed point is the slope just
    // above it (no kink as a straight line between points would have).
    const ChokeTable t(FERRITE);
    for (std::size_t i = 1; i + 1 < FERRITE.size(); ++i) {
        const double f = FERRITE[i].f_mhz, e = 1e-7;
        SCOPED_TRACE(f);
        const double below = (t.at(f).r - t.at(f * std::exp(-e)).r) / e;
        const double above = (t.at(f * std::exp(e)).r - t.at(f).r) / e;
        EXPECT_NEAR(below, above, 1e-3 * (std::abs(below) + std::abs(above)) + 0.01);
    }
}

TEST(ChokeTable, TwoPointsAreAStraightLineInLogFrequencyAndEndsHoldOutside) {
    const ChokeTable t({{2, 100, -10}, {8, 300, 50}});
    const ChokeTablePoint mid = t.at(4);  // half-way in log frequency
    EXPECT_NEAR(mid.r, 200, 1e-9);
    EXPECT_NEAR(mid.x, 20, 1e-9);
    EXPECT_EQ(t.at(1).r, 100);
    EXPECT_EQ(t.at(1).x, -10);
    EXPECT_EQ(t.at(30).r, 300);
    EXPECT_EQ(t.at(30).x, 50);
}

}  // namespace
}  // namespace coaxleak
