// SPDX-License-Identifier: GPL-3.0-or-later
// The largest current along braids of millions of wavelengths: found in a
// time that does not grow with the length, and equal to the largest current of
// a profile sampled densely near each end of each piece, where the maximum
// must lie (between the in-phase points nearest the ends the current stays
// below its envelope, which is highest at one of them).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>

#include "model/braid_line.h"
#include "model/model.h"

namespace coaxleak {
namespace {

using Cx = std::complex<double>;

struct LongCase {
    const char* what;
    double H, DIA2, RG, F;
    BraidRoute r;
    double C;
    bool choke;
};

// C / lambda from about 3e6 to 1e8, the total attenuation kept to a few
// nepers so that the sampled profile below stays accurate at the foot.
const LongCase kLong[] = {
    {"down, 1000 m at 1 THz (3.3e6 waves)", 1000, 6.4, 10, 1e6, BraidRoute::down, 1000, false},
    {"down, 300 m at 10 THz, thick braid (1e7 waves)", 300, 20, 1000, 1e7, BraidRoute::down, 300, false},
    {"ground, 30 of 100 m at 100 THz (3.3e7 waves)", 30, 20, 1, 1e8, BraidRoute::ground, 100, false},
    {"slope, 30 m at 1 PHz (1e8 waves), a choke", 15, 20, 50, 1e9, BraidRoute::slope, 30, true},
};

TEST(BraidLineTimed, ManyPeaksAreFastAndGiveTheProfileMaximum) {
    for (const LongCase& lc : kLong) {
        CaseData cd = case_inputs(20, 2, lc.H, lc.DIA2, lc.RG, lc.F);
        const BraidChoke ch{lc.C * 0.37, 500, 200};
        BraidFigures bf;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            cd = case_inputs(20, 2, lc.H, lc.DIA2, lc.RG, lc.F);
            calculate_route(cd, BraidPath{lc.r, lc.C, 0.3}, lc.choke ? &ch : nullptr, bf);
        }
        const double per_call = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 100;
        // A few microseconds on the development machine; the old search took
        // seconds for the first case.
        EXPECT_LT(per_call, 5e-3) << lc.what;
        ASSERT_TRUE(std::isfinite(bf.I3MAX)) << lc.what;
        ASSERT_EQ(bf.piece_count, lc.choke || lc.r == BraidRoute::ground ? 2U : 1U) << lc.what;

        // The profile, sampled 4096 times a wave over 3 waves at each end of each
        // piece, and at a few thousand points spread over the rest.
        const double lambda = 300 / lc.F;
        Cx I(bf.I3_RE, bf.I3_IM);
        Cx V = Cx(cd.RCOAX, cd.XCOAX) * I;
        const Cx Zch(bf.CHOKE_R, bf.CHOKE_X);
        double near_ends = 0, elsewhere = 0;
        for (std::size_t k = 0; k < bf.piece_count; ++k) {
            const BraidPiece& p = bf.pieces[k];
            if (k > 0 && p.choke_above) V -= Zch * I;
            const Cx Z3(p.RO, p.XO);
            const Cx g = Cx(p.A, p.B) / p.length_m;
            auto at = [&](double s) { return std::abs(I * std::cosh(g * s) - (V / Z3) * std::sinh(g * s)); };
            const int n = 3 * 4096;
            for (int i = 0; i <= n; ++i) {
                const double s = 3 * lambda * i / n;
                near_ends = std::max({near_ends, at(std::min(s, p.length_m)), at(std::max(p.length_m - s, 0.0))});
            }
            for (int i = 0; i <= 4000; ++i) elsewhere = std::max(elsewhere, at(p.length_m * i / 4000));
            const Cx Ie = I * std::cosh(g * p.length_m) - (V / Z3) * std::sinh(g * p.length_m);
            V = V * std::cosh(g * p.length_m) - Z3 * I * std::sinh(g * p.length_m);
            I = Ie;
        }
        // Sampled at 4096 points a wave, a peak is missed by at most
        // 1 - cos(pi / 4096), 3e-7, of its ripple.
        EXPECT_LE(near_ends, bf.I3MAX * (1 + 1e-7)) << lc.what;
        EXPECT_GE(near_ends, bf.I3MAX * (1 - 1e-6)) << lc.what;
        EXPECT_LE(elsewhere, bf.I3MAX * (1 + 1e-7)) << lc.what;
        EXPECT_NEAR(std::abs(I), bf.I_SHACK, 1e-6 * bf.I3MAX) << lc.what;
    }
}

}  // namespace
}  // namespace coaxleak
