// SPDX-License-Identifier: GPL-3.0-or-later
// The braid line along a route: identity with CALCULATE where the braid runs
// straight down, the routes meeting at C = H, a choke that does nothing, and
// the current profile against one sampled independently along the braid.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/braid_line.h"
#include "model/model.h"
#include "support/examples.h"

namespace coaxleak {
namespace {

using Cx = std::complex<double>;

// Every double of CaseData.
constexpr std::array<double CaseData::*, 40> kFields{
    &CaseData::L,     &CaseData::DIA,    &CaseData::H,   &CaseData::DIA2,  &CaseData::RG, &CaseData::F,
    &CaseData::OMEGA, &CaseData::LAMBDA, &CaseData::ROT, &CaseData::RWIRE, &CaseData::BT, &CaseData::RRT,
    &CaseData::RT,    &CaseData::AT,     &CaseData::XOT, &CaseData::L1,    &CaseData::B1, &CaseData::RIN1,
    &CaseData::XIN1,  &CaseData::RO3,    &CaseData::B3,  &CaseData::RR3,   &CaseData::R3, &CaseData::XO3,
    &CaseData::RCOAX, &CaseData::XCOAX,  &CaseData::R4,  &CaseData::X4,    &CaseData::R5, &CaseData::X5,
    &CaseData::I1,    &CaseData::I2,     &CaseData::I3,  &CaseData::P1,    &CaseData::P2, &CaseData::P3,
    &CaseData::U1,    &CaseData::U2,     &CaseData::U3,  &CaseData::SWR,
};
constexpr const char* kNames[] = {"L",  "DIA", "H",  "DIA2", "RG",    "F",     "OMEGA", "LAMBDA", "ROT",  "RWIRE",
                                  "BT", "RRT", "RT", "AT",   "XOT",   "L1",    "B1",    "RIN1",   "XIN1", "RO3",
                                  "B3", "RR3", "R3", "XO3",  "RCOAX", "XCOAX", "R4",    "X4",     "R5",   "X5",
                                  "I1", "I2",  "I3", "P1",   "P2",    "P3",    "U1",    "U2",     "U3",   "SWR"};

// Fields equal as bit patterns (NaN included), each difference named.
void expect_same_bits(const CaseData& a, const CaseData& b, const std::string& where) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.*kFields[i]), std::bit_cast<std::uint64_t>(b.*kFields[i]))
            << where << ": " << kNames[i] << " " << a.*kFields[i] << " vs " << b.*kFields[i];
    }
}

void expect_near_rel(const CaseData& a, const CaseData& b, double rel, const std::string& where) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const double x = a.*kFields[i], y = b.*kFields[i];
        EXPECT_LE(std::abs(x - y), rel * std::max(std::abs(x), std::abs(y)) + 1e-300)
            << where << ": " << kNames[i] << " " << x << " vs " << y;
    }
}

struct Case {
    double L, DIA, H, DIA2, RG, F;
};

// The six inputs of one of the shared cases (tests/support/examples.h).
constexpr Case of(const testing::WorkedCase& w) {
    return {w.inputs.L, w.inputs.DIA, w.inputs.H, w.inputs.DIA2, w.inputs.RG, w.inputs.F};
}

// The worked examples, a full-wave dipole, all inputs at their minima, a
// braid near a half and a whole wave, a long braid at 50 MHz.
const Case kTable[] = {
    of(testing::EXAMPLE_1),     of(testing::EXAMPLE_2),     of(testing::FULL_WAVE), of(testing::MINIMA),
    {20.7, 2, 21, 6.4, 1, 7.1}, {40, 2, 42.25, 7, 30, 7.1}, {2.9, 1, 60, 5, 2, 50}, {5, 1, 3, 1, 1000, 30},
};

std::vector<Case> random_cases(std::size_t n) {
    std::mt19937_64 rng(20261224);
    auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<Case> v;
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back({u(1, 80), u(0.1, 5), u(1, 60), u(1, 20), u(0.001, 100), u(1, 60)});
    }
    return v;
}

CaseData inputs(const Case& c) { return case_inputs(c.L, c.DIA, c.H, c.DIA2, c.RG, c.F); }

BraidFigures route(CaseData& cd, BraidRoute r, double C, const BraidChoke* ch = nullptr, double h0 = 0.3) {
    BraidFigures bf;
    calculate_route(cd, BraidPath{r, C, h0}, ch, bf);
    return bf;
}

TEST(BraidLine, DownWithoutChokeIsCalculateBitForBit) {
    std::vector<Case> cases(std::begin(kTable), std::end(kTable));
    for (const Case& c : random_cases(500)) cases.push_back(c);
    for (const Case& c : cases) {
        CaseData want = inputs(c), got = inputs(c);
        CALCULATE(want);
        const BraidFigures bf = route(got, BraidRoute::down, 0);
        const std::string where = "H=" + std::to_string(c.H) + " F=" + std::to_string(c.F);
        expect_same_bits(got, want, where);
        EXPECT_GE(bf.I3MAX, got.I3) << where;
        EXPECT_GE(bf.I3MAX, bf.I_SHACK) << where;
        EXPECT_EQ(bf.P_CHOKE, 0);
    }
}

TEST(BraidLine, SlopeAndGroundMeetDownAtCoaxEqualHeight) {
    for (const Case& c : kTable) {
        CaseData down = inputs(c), slope = inputs(c), ground = inputs(c);
        const BraidFigures bd = route(down, BraidRoute::down, 0);
        const BraidFigures bs = route(slope, BraidRoute::slope, c.H);
        const BraidFigures bg = route(ground, BraidRoute::ground, c.H);
        expect_same_bits(slope, down, "slope");
        expect_same_bits(ground, down, "ground");
        for (const BraidFigures* b : {&bs, &bg}) {
            EXPECT_EQ(b->I3MAX, bd.I3MAX);
            EXPECT_EQ(b->S_I3MAX, bd.S_I3MAX);
            EXPECT_EQ(b->I_SHACK, bd.I_SHACK);
        }
        // And they leave it continuously: a run of a nanometre changes little.
        CaseData near = inputs(c);
        const BraidFigures bn = route(near, BraidRoute::ground, c.H + 1e-9);
        expect_near_rel(near, down, 1e-5, "ground, C = H + 1 nm");
        EXPECT_NEAR(bn.I3MAX, bd.I3MAX, 1e-5 * bd.I3MAX);
    }
}

TEST(BraidLine, ZeroChokeAnywhereChangesNothing) {
    for (const Case& c : kTable) {
        for (const BraidRoute r : {BraidRoute::down, BraidRoute::slope, BraidRoute::ground}) {
            const double C = r == BraidRoute::down ? c.H : 2.2 * c.H;
            CaseData plain = inputs(c);
            const BraidFigures bp = route(plain, r, C);
            for (const double frac : {0.0, 0.17, 1 / 2.2, 0.5, 0.93, 1.0}) {
                const BraidChoke zero{frac * C, 0, 0};
                CaseData split = inputs(c);
                const BraidFigures bz = route(split, r, C, &zero);
                const std::string where = std::to_string(static_cast<int>(r)) + " at " + std::to_string(frac);
                expect_near_rel(split, plain, 1e-9, where);
                EXPECT_NEAR(bz.I3MAX, bp.I3MAX, 1e-9 * bp.I3MAX) << where;
                EXPECT_NEAR(bz.I_SHACK, bp.I_SHACK, 1e-9 * bp.I3MAX) << where;
                EXPECT_EQ(bz.P_CHOKE, 0) << where;
            }
        }
    }
}

TEST(BraidLine, TopChokeIsInSeriesWithTheBraidInput) {
    CaseData plain = inputs(kTable[1]), choked = inputs(kTable[1]);
    route(plain, BraidRoute::ground, 17);
    const BraidChoke top{0, 500, 300};
    const BraidFigures bf = route(choked, BraidRoute::ground, 17, &top);
    // The braid below the choke is unchanged, the feed point sees it plus the choke.
    EXPECT_EQ(choked.RCOAX, plain.RCOAX);
    EXPECT_EQ(choked.XCOAX, plain.XCOAX);
    EXPECT_EQ(bf.ZFEED_R, plain.RCOAX + 500);
    EXPECT_EQ(bf.ZFEED_X, plain.XCOAX + 300);
    EXPECT_LT(choked.I3, plain.I3);
    EXPECT_EQ(bf.P_CHOKE, 500 * choked.I3 * choked.I3);
}

// The current along the braid sampled independently: each piece as a line
// with propagation constant (A + jB) / l, the current and voltage carried from
// the top by cosh and sinh of complex arguments, the voltage dropping by
// Zch I at the choke.
struct Sampled {
    double max = 0, at = 0;
    Cx foot_I, foot_V;
    double mag_at(double s) const;
};

Sampled sample(const CaseData& cd, const BraidFigures& bf, int per_piece, double probe, double* probe_mag) {
    Sampled out;
    Cx I(bf.I3_RE, bf.I3_IM);
    Cx V = Cx(cd.RCOAX, cd.XCOAX) * I;
    const Cx Zch(bf.CHOKE_R, bf.CHOKE_X);
    for (std::size_t k = 0; k < bf.piece_count; ++k) {
        const BraidPiece& p = bf.pieces[k];
        if (k > 0 && p.choke_above) V -= Zch * I;
        const Cx Z3(p.RO, p.XO);
        const Cx g = Cx(p.A, p.B) / p.length_m;
        auto at = [&](double s) { return I * std::cosh(g * s) - (V / Z3) * std::sinh(g * s); };
        for (int i = 0; i <= per_piece; ++i) {
            const double s = p.length_m * i / per_piece;
            const double m = std::abs(at(s));
            if (m > out.max) {
                out.max = m;
                out.at = p.start_m + s;
            }
        }
        if (probe >= p.start_m && probe <= p.start_m + p.length_m) *probe_mag = std::abs(at(probe - p.start_m));
        const Cx Ie = at(p.length_m);
        const Cx Ve = V * std::cosh(g * p.length_m) - Z3 * I * std::sinh(g * p.length_m);
        I = Ie;
        V = Ve;
    }
    out.foot_I = I;
    out.foot_V = V;
    return out;
}

struct ProfileCase {
    const char* what;
    Case c;
    BraidRoute r;
    double C;
    bool choke;
    BraidChoke ch;
};

const ProfileCase kProfiles[] = {
    {"down, half-wave braid", {20.7, 2, 21, 6.4, 1, 7.1}, BraidRoute::down, 21, false, {}},
    {"down, 1.5 waves", {20, 2, 63, 6.4, 5, 7.1}, BraidRoute::down, 63, false, {}},
    {"ground, C = 2H", {20, 2, 10.5, 6.4, 10, 7.1}, BraidRoute::ground, 21, false, {}},
    {
        "ground, C = 3H, low run",
        {10.2, 1.65, 5, 9.5, 5, 14.15},
        BraidRoute::ground,
        15,
        false,
        {},
    },
    {"slope, C = 1.5H", of(testing::EXAMPLE_2), BraidRoute::slope, 15.75, false, {}},
    {"ground, choke a quarter-wave down", of(testing::EXAMPLE_1), BraidRoute::ground, 30, true, {10.56, 800, 400}},
    {"ground, choke in the run", of(testing::EXAMPLE_1), BraidRoute::ground, 30, true, {20, 200, -900}},
    {"slope, choke half-way", {20, 2, 10, 6.4, 3, 14.2}, BraidRoute::slope, 20, true, {10, 1000, 0}},
    {"down, choke at the foot", {20, 2, 10, 6.4, 3, 14.2}, BraidRoute::down, 10, true, {10, 300, 300}},
    {"down, choke at the top", {20, 2, 10, 6.4, 3, 14.2}, BraidRoute::down, 10, true, {0, 300, 300}},
};

TEST(BraidLine, LargestCurrentIsThatOfASampledProfile) {
    for (const ProfileCase& pc : kProfiles) {
        CaseData cd = inputs(pc.c);
        const BraidFigures bf = route(cd, pc.r, pc.C, pc.choke ? &pc.ch : nullptr, 0.3);
        double at_peak = 0;
        const Sampled s = sample(cd, bf, 40000, bf.S_I3MAX, &at_peak);
        // The sampled profile never exceeds the figure, and comes within the
        // sampling's reach of it; the figure's own position carries it.
        EXPECT_LE(s.max, bf.I3MAX * (1 + 1e-9)) << pc.what;
        EXPECT_GE(s.max, bf.I3MAX * (1 - 1e-6)) << pc.what;
        EXPECT_NEAR(at_peak, bf.I3MAX, 1e-9 * bf.I3MAX) << pc.what;
        EXPECT_GE(bf.S_I3MAX, 0) << pc.what;
        EXPECT_LE(bf.S_I3MAX, pc.C) << pc.what;
        EXPECT_NEAR(std::abs(s.foot_I), bf.I_SHACK, 1e-9 * bf.I3MAX) << pc.what;
        // The top of the profile is the braid current of the feed network.
        EXPECT_NEAR(std::abs(Cx(bf.I3_RE, bf.I3_IM)), cd.I3, 1e-12 * cd.I3) << pc.what;
        // The foot sees RG, and a choke at the foot besides.
        const Cx load = pc.choke && bf.choke_at_foot ? Cx(pc.c.RG + pc.ch.R, pc.ch.X) : Cx(pc.c.RG, 0);
        const Cx seen = s.foot_V / s.foot_I;
        EXPECT_NEAR(seen.real(), load.real(), 1e-7 * std::abs(load)) << pc.what;
        EXPECT_NEAR(seen.imag(), load.imag(), 1e-7 * std::abs(load)) << pc.what;
        if (pc.choke) {
            EXPECT_GT(bf.P_CHOKE, 0) << pc.what;
        }
    }
}

// The search near the ends of each piece against the one that refines every
// in-phase point besides: the same figures bit for bit, over the table, random
// cases, long braids at high frequencies (many peaks) and low-loss lines
// (every peak nearly as high as the next, the envelope almost flat).
TEST(BraidLine, SearchNearTheEndsFindsWhatEveryPeakGives) {
    std::vector<Case> cases(std::begin(kTable), std::end(kTable));
    for (const Case& c : random_cases(300)) cases.push_back(c);
    cases.push_back({20, 2, 200, 6.4, 10, 60});     // about 40 waves
    cases.push_back({20, 2, 1000, 6.4, 10, 300});   // 1000 waves
    cases.push_back({20, 2, 50, 20, 1, 1000});      // thick braid, tiny loss per wave
    cases.push_back({20, 2, 300, 20, 1000, 3000});  // 3000 waves, RG far from matched
    std::mt19937_64 rng(17);
    auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::size_t n = 0;
    for (const Case& c : cases) {
        for (int v = 0; v < 5; ++v) {
            const BraidRoute r = v < 2 ? BraidRoute::down : v == 2 || v == 4 ? BraidRoute::ground : BraidRoute::slope;
            const double C = r == BraidRoute::down ? c.H : c.H * u(1, 3);
            const BraidChoke ch{u(0, C), u(0, 2000), u(-1000, 1000)};
            const BraidChoke* chp = v == 1 || v == 4 ? &ch : nullptr;
            CaseData a = inputs(c), b = inputs(c);
            BraidFigures fa, fb;
            calculate_route(a, BraidPath{r, C, 0.3}, chp, fa);
            calculate_route(b, BraidPath{r, C, 0.3}, chp, fb, BraidPeakSearch::every);
            const std::string where = "case " + std::to_string(n) + " variant " + std::to_string(v);
            expect_same_bits(a, b, where);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fa.I3MAX), std::bit_cast<std::uint64_t>(fb.I3MAX))
                << where << ": " << fa.I3MAX << " vs " << fb.I3MAX;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fa.S_I3MAX), std::bit_cast<std::uint64_t>(fb.S_I3MAX))
                << where << ": " << fa.S_I3MAX << " vs " << fb.S_I3MAX;
            EXPECT_EQ(fa.I_SHACK, fb.I_SHACK) << where;
        }
        ++n;
    }
}

TEST(BraidLine, QuarterWaveRunIntoALowGroundPeaksAtTheShack) {
    const double quarter = (300 / 7.1) / 4;
    CaseData cd = inputs({20, 2, 10, 6.4, 1, 7.1});
    const BraidFigures bf = route(cd, BraidRoute::ground, 10 + quarter);
    // The run of a quarter wave beyond the foot of the vertical, almost
    // lossless, ends in 1 ohm: a current peak at the far end, a minimum a
    // quarter wave up the run, i.e. at the foot of the vertical.
    EXPECT_NEAR(bf.S_I3MAX, 10 + quarter, 1e-6);
    EXPECT_NEAR(bf.I3MAX, bf.I_SHACK, 1e-12);
}

TEST(BraidLine, ResonancesFollowTheCoaxLengthNotTheHeight) {
    // At a fixed height of 5 m on 40 m, the braid's input resistance is
    // smallest (series resonance) where the whole coax is near a half wave,
    // far above the height.
    double best_c = 0, best_r = 1e300;
    for (double C = 5; C <= 40; C += 0.05) {
        CaseData cd = inputs({20, 2, 5, 6.4, 2, 7.1});
        route(cd, BraidRoute::ground, C);
        if (std::abs(Cx(cd.RCOAX, cd.XCOAX)) < best_r) {
            best_r = std::abs(Cx(cd.RCOAX, cd.XCOAX));
            best_c = C;
        }
    }
    const double lambda = 300 / 7.1;
    EXPECT_GT(best_c, 0.4 * lambda);
    EXPECT_LT(best_c, 0.55 * lambda);
}

}  // namespace
}  // namespace coaxleak
