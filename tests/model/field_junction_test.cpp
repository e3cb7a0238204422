// SPDX-License-Identifier: GPL-3.0-or-later
// The field junction against the worked cases of its derivation (every
// route, chokes, a resonant dipole), its parts one by one (Ci and Si, the
// dipole alone, the braid's shape and the terms of Zc), the two-term dipole
// against the one-term closed form, the cache, and the far-field share of
// the line model's currents.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/braid_line.h"
#include "model/feed.h"
#include "model/field_dipole.h"
#include "model/field_junction.h"
#include "model/model.h"

namespace coaxleak {
namespace {

using field::Cx;

constexpr double REL = 1e-9;

// Within REL of a value published to 10 significant digits.
void expect_rel(double got, double want, const std::string& what, double rel = REL) {
    EXPECT_LE(std::abs(got - want), rel * std::abs(want)) << what << ": " << got << " vs " << want;
}
void expect_cx(Cx got, double re, double im, const std::string& what, double rel = REL) {
    expect_rel(got.re, re, what + " (re)", rel);
    expect_rel(got.im, im, what + " (im)", rel);
}

// The worked cases: DIA 2 mm, DIA2 7 mm, RG 10 ohms; H and C as fractions of
// the wavelength 300 / F, the choke's place as a fraction of C.
struct Inputs {
    const char* name;
    BraidRoute route;
    double F, L, h_frac, c_frac, h0;
    bool choke;
    double d_frac, R, X;
};

const Inputs kInputs[] = {
    {"A1", BraidRoute::down, 7.1, 142.5 / 7.1, 0.15, 0.15, 0.3, false, 0, 0, 0},
    {"A2", BraidRoute::down, 7.1, 142.5 / 7.1, 0.25, 0.25, 0.3, false, 0, 0, 0},
    {"A3", BraidRoute::down, 7.1, 142.5 / 7.1, 0.5, 0.5, 0.3, false, 0, 0, 0},
    {"B1", BraidRoute::ground, 7.1, 142.5 / 7.1, 0.25, 0.5, 0.3, false, 0, 0, 0},
    {"B2", BraidRoute::ground, 14.2, 142.5 / 14.2, 0.5, 0.75, 0.3, false, 0, 0, 0},
    {"B3", BraidRoute::ground, 3.6, 142.5 / 3.6, 0.15, 0.45, 0.1, false, 0, 0, 0},
    {"C1", BraidRoute::slope, 7.1, 142.5 / 7.1, 0.25, 0.5, 0.3, false, 0, 0, 0},
    {"C2", BraidRoute::slope, 28.5, 5, 0.5, 1.5, 0.3, false, 0, 0, 0},
    {"C3", BraidRoute::slope, 14.2, 142.5 / 14.2, 0.15, 0.225, 0.3, false, 0, 0, 0},
    {"K1", BraidRoute::down, 7.1, 142.5 / 7.1, 0.5, 0.5, 0.3, true, 0, 1000, 0},
    {"K2", BraidRoute::down, 7.1, 142.5 / 7.1, 0.5, 0.5, 0.3, true, 0.75, 1000, 0},
    {"K3", BraidRoute::ground, 14.2, 142.5 / 14.2, 0.25, 0.5, 0.3, true, 0.5, 1000, 0},  // on the section boundary
    {"K4", BraidRoute::ground, 7.1, 142.5 / 7.1, 0.25, 0.5, 0.3, true, 0.75, 50, 1000},
    {"R1", BraidRoute::down, 7.1, 20.17433, 0.25, 0.25, 0.3, false, 0, 0, 0},  // resonant over the ground
};

struct Solved {
    CaseData cd;
    BraidPath path;
    BraidChoke choke;
    bool has_choke;
    const BraidChoke* choke_ptr() const { return has_choke ? &choke : nullptr; }
};

Solved inputs_of(const Inputs& in) {
    const double H = (in.h_frac * 300) / in.F, C = (in.c_frac * 300) / in.F;
    Solved s{case_inputs(in.L, 2, H, 7, 10, in.F), {in.route, C, in.h0}, {in.d_frac * C, in.R, in.X}, in.choke};
    return s;
}

FieldFigures solve(const Inputs& in, FieldCache* cache = nullptr) {
    const Solved s = inputs_of(in);
    FieldFigures f;
    calculate_field(s.cd, s.path, s.choke_ptr(), f, cache);
    return f;
}

// Z1, Zc (below a top choke), Zin; SWR on 75, 50 and 75 - j2 ohms; I3, I3MAX,
// S_I3MAX (m, to 7 digits), I_SHACK, U3_FIELD (%).
struct Expected {
    double Z1[2], Zc[2], Zin[2];
    double swr75, swr50, swr_prog, I3, I3MAX, S_I3MAX, I_SHACK, U3_FIELD;
};

const Expected kExpected[] = {
    {{20.62836781, -3.269234207},
     {104.187833, 590.6596267},
     {41.33284915, -5.816049604},
     1.830150884,
     1.257466717,
     1.819290241,
     0.03478041085,
     0.05894004143,
     6.338028,
     0.05894004143,
     0.4399511009},
    {{40.12214608, -6.523008781},
     {4033.339318, -2723.124444},
     {79.91935249, -13.13526268},
     1.198322124,
     1.66749204,
     1.169685092,
     0.008289823464,
     0.08229967588,
     10.56338,
     0.08229967588,
     0.646105599},
    {{31.23614766, -27.92152397},
     {7.50295042, -39.62110585},
     {41.78650541, -46.88184187},
     2.680197604,
     2.716080911,
     2.577941087,
     0.5380749811,
     0.5380749811,
     0,
     0.5374028659,
     19.09217039},
    {{40.12214608, -6.523008781},
     {37.96918668, -20.01118174},
     {60.21046015, -13.15034788},
     1.341044262,
     1.352942232,
     1.315173257,
     0.4928567416,
     0.7349511599,
     21.12676,
     0.7349511599,
     22.94342711},
    {{31.38521163, -24.68736012},
     {1352.545258, -786.1130818},
     {62.08000872, -48.65947648},
     2.058627435,
     2.391704871,
     1.990833905,
     0.02489548638,
     0.1529883214,
     15.84507,
     0.1529883214,
     3.084913067},
    {{20.46779696, -6.629695313},
     {45.00688514, -38.25972816},
     {35.10662653, -13.1107602},
     2.219084721,
     1.598835584,
     2.18782517,
     0.271017216,
     0.4686908312,
     37.5,
     0.4686908312,
     9.778073641},
    {{40.12214608, -6.523008781},
     {7.333834037, -75.1951994},
     {67.12562276, -24.6062031},
     1.436393338,
     1.66840859,
     1.396803343,
     0.4301550759,
     0.4301550759,
     0,
     0.4296951888,
     7.089603234},
    {{31.57103487, -21.44831247},
     {32.0668074, -62.87314531},
     {49.84890047, -39.22913054},
     2.105985492,
     2.152970334,
     2.038192824,
     0.3612968968,
     0.3612968968,
     0,
     0.3586135405,
     19.19380745},
    {{20.82933824, 0.1942135833},
     {1036.855518, 2053.290176},
     {41.56956333, 0.5537899981},
     1.804346645,
     1.203280526,
     1.807406559,
     0.009017932393,
     0.05329587158,
     4.753521,
     0.05329587158,
     0.2541737753},
    {{31.23614766, -27.92152397},
     {7.50295042, -39.62110585},
     {62.1755851, -54.18307278},
     2.212958304,
     2.608714928,
     2.137273427,
     0.04024890407,
     0.04024890407,
     0,
     0.04019862873,
     0.08631695187},
    {{31.23614766, -27.92152397},
     {223.6157851, 160.1625866},
     {64.66424497, -50.13598532},
     2.053296394,
     2.432916932,
     1.986192023,
     0.1459200888,
     0.1646518833,
     3.623868,
     0.09690185065,
     4.17756469},
    {{40.48797264, -3.207568227},
     {30.90464477, -20.64135069},
     {59.35591617, -9.999238864},
     1.319672294,
     1.284934402,
     1.299532265,
     0.5395836035,
     0.6621485278,
     10.56338,
     0.6621485278,
     25.90096865},
    {{40.12214608, -6.523008781},
     {134.8191789, 416.6455495},
     {79.94499211, -9.352299554},
     1.146274601,
     1.634345629,
     1.120963266,
     0.09116656709,
     0.1230354701,
     5.000844,
     0.05146035966,
     2.503801412},
    {{40.78538927, -2.27553965},
     {4039.009936, -2724.138305},
     {81.26878282, -4.707397877},
     1.105581895,
     1.634122063,
     1.091298982,
     0.008324702911,
     0.08264595191,
     10.56338,
     0.08264595191,
     0.6415266833},
};

static_assert(std::size(kInputs) == std::size(kExpected));

TEST(FieldJunction, MatchesTheWorkedCasesOfEveryRouteChokeAndTheResonantDipole) {
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        const Inputs& in = kInputs[i];
        const Expected& e = kExpected[i];
        SCOPED_TRACE(in.name);
        const FieldFigures f = solve(in);
        expect_cx(f.Z1, e.Z1[0], e.Z1[1], "Z1");
        expect_cx(f.Zc, e.Zc[0], e.Zc[1], "Zc");
        expect_cx(f.Zin, e.Zin[0], e.Zin[1], "Zin");
        expect_rel(feed_swr(f.Zin.re, f.Zin.im, {75, 0}).SWR, e.swr75, "SWR 75");
        expect_rel(feed_swr(f.Zin.re, f.Zin.im, {50, 0}).SWR, e.swr50, "SWR 50");
        expect_rel(f.SWR, e.swr_prog, "SWR 75 - j2");
        expect_rel(f.I3, e.I3, "I3");
        expect_rel(f.I3MAX, e.I3MAX, "I3MAX");
        EXPECT_NEAR(f.S_I3MAX, e.S_I3MAX, 1e-4) << "S_I3MAX";
        expect_rel(f.I_SHACK, e.I_SHACK, "I_SHACK");
        expect_rel(f.U3_FIELD, e.U3_FIELD, "U3_FIELD");
        // The network's own identities.
        expect_cx(f.Zin, (f.Z1 + f.Z4).re, (f.Z1 + f.Z4).im, "Zin = Z1 + Z4", 1e-14);
        expect_rel(f.I2, std::hypot(1 - f.I3c.re, -f.I3c.im), "I2", 1e-14);
    }
}

TEST(FieldJunction, ATopChokeAddsToZcAndTheSplitTakesItsCurrents) {
    // K1: the choke at the top is in series with Zc, which is A3's.
    const FieldFigures f = solve(kInputs[9]);
    EXPECT_TRUE(f.top_choke);
    expect_cx(f.Zc_top, 1007.50295, -39.62110585, "Zc'");
    // The complex braid current at the top, for the cases that give it.
    const struct {
        std::size_t i;
        double re, im;
    } kI3c[] = {{0, 0.001814824831, -0.03473303024},
                {2, 0.5106538015, 0.1695800118},
                {3, 0.4860510608, 0.08162189638},
                {9, 0.03168509869, -0.02481992747},
                {12, 0.02184949681, -0.08850956131}};
    for (const auto& c : kI3c) {
        SCOPED_TRACE(kInputs[c.i].name);
        const FieldFigures g = solve(kInputs[c.i]);
        expect_cx(g.I3c, c.re, c.im, "I3c");
    }
}

TEST(FieldJunction, AChokeAtTheFootIsInSeriesWithTheGroundAsTheLimitFromAbove) {
    // A2 with 1000 ohms at d = C (1 - 1e-9), and at d = C, 1e-8 m further
    // down, where Zc moves by about 150 ohms per metre.
    const Inputs& a2 = kInputs[1];
    for (const double frac : {1 - 1e-9, 1.0}) {
        SCOPED_TRACE(frac);
        Solved s = inputs_of(a2);
        s.has_choke = true;
        s.choke = {frac * s.cd.H, 1000, 0};
        FieldFigures f;
        calculate_field(s.cd, s.path, s.choke_ptr(), f);
        EXPECT_EQ(f.foot_choke, frac == 1.0);
        const double rel = frac == 1.0 ? 1e-7 : 2e-9;
        expect_cx(f.Zc, 209.164423, -27.44408321, "Zc", rel);
        expect_rel(f.I3, 0.161568146, "I3", rel);
    }
}

TEST(FieldJunction, TheShapeAndTheTermsOfZcAreThoseOfTheWorkedCases) {
    struct Terms {
        std::size_t i;
        double RR0;
        double Zline[2], P_B1, I_f[2], Z_bb[2], Z_bL[2], Z_LR[2], Z_ld[2], P_L;
    };
    const Terms kTerms[] = {
        {2,
         16.77816555,
         {27.08842541, -0.1849934738},
         8.201422223,
         {-0.9987508892, 7.267336874e-06},
         {-46.79988112, -21.56903261},
         {38.95747491, -1.77954803},
         {33.92130599, 14.48920249},
         {10.30918771, -0.003774684708},
         7.934442547},
        {3,
         29.98190626,
         {52.71284392, -3.111530856},
         14.95720094,
         {-1.489952373, 0.06114451583},
         {33.94990533, -14.1657842},
         {11.18200363, 16.56146224},
         {41.04476095, 37.11393697},
         {22.70003504, -1.854385046},
         9.602050708},
        {11,
         28.77577406,
         {45.6878415, -2.726973743},
         14.33813119,
         {-1.225993081, 0.0532100183},
         {33.58728045, -16.59035345},
         {12.3383828, 17.12371052},
         {41.04476095, 37.11393697},
         {13.68535966, -1.184481316},
         9.602050708},
    };
    for (const Terms& t : kTerms) {
        SCOPED_TRACE(kInputs[t.i].name);
        const FieldFigures f = solve(kInputs[t.i]);
        expect_rel(f.RR[0], t.RR0, "RR of the top piece");
        for (std::size_t j = 1; j < f.piece_count; ++j) EXPECT_EQ(f.RR[j], 0) << "the run radiates no share";
        expect_cx(f.Zline, t.Zline[0], t.Zline[1], "Zline");
        expect_rel(f.P_B1, t.P_B1, "P_B1");
        expect_cx(f.I_f, t.I_f[0], t.I_f[1], "I_f");
        expect_cx(f.Z_bb, t.Z_bb[0], t.Z_bb[1], "Z_bb");
        expect_cx(f.Z_bL, t.Z_bL[0], t.Z_bL[1], "Z_bL");
        expect_cx(f.Z_LR, t.Z_LR[0], t.Z_LR[1], "Z_LR");
        expect_cx(f.Z_ld, t.Z_ld[0], t.Z_ld[1], "Z_ld");
        expect_rel(f.P_L, t.P_L, "P_L");
    }
    // The final pieces: (length, R0, XO3, A3, B3).
    const FieldFigures a3 = solve(kInputs[2]);
    ASSERT_EQ(a3.piece_count, 1u);
    expect_rel(a3.pieces[0].length_m, 21.12676056, "A3 length");
    expect_rel(a3.pieces[0].RO, 503.9208001, "A3 R0");
    expect_rel(a3.pieces[0].XO, -5.447316299, "A3 XO3");
    expect_rel(a3.pieces[0].A, 0.03396019546, "A3 A3");
    expect_rel(a3.pieces[0].B, 3.141592654, "A3 B3");
    const FieldFigures b1 = solve(kInputs[3]);
    ASSERT_EQ(b1.piece_count, 2u);
    const double kB1[2][5] = {{10.56338028, 462.3319692, -19.19373467, 0.06521168754, 1.570796327},
                              {10.56338028, 308.6500012, -0.1066603318, 0.0005428208544, 1.570796327}};
    for (std::size_t j = 0; j < 2; ++j) {
        const BraidPiece& p = b1.pieces[j];
        expect_rel(p.length_m, kB1[j][0], "B1 length");
        expect_rel(p.RO, kB1[j][1], "B1 R0");
        expect_rel(p.XO, kB1[j][2], "B1 XO3");
        expect_rel(p.A, kB1[j][3], "B1 A3");
        expect_rel(p.B, kB1[j][4], "B1 B3");
    }
    // Far-field points on the braid in every case, and 2 on a half.
    const std::size_t kNodes[] = {2, 2, 3, 8, 9, 8, 3, 9, 2, 3, 5, 8, 10, 2};
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        const FieldFigures f = solve(kInputs[i]);
        EXPECT_EQ(f.braid_nodes, kNodes[i]) << kInputs[i].name;
        EXPECT_EQ(f.half_nodes, 2) << kInputs[i].name;
    }
}

TEST(FieldDipole, CiAndSiOnBothSidesOfTheirSwitchAtFour) {
    const struct {
        double x, ci, si;
    } kCiSi[] = {{0.5, -0.1777840788, 0.4931074180},
                 {std::numbers::pi, 0.07366791205, 1.851937052},
                 {4, -0.1409816979, 1.758203139},
                 {4.0001, -0.1409980378, 1.758184218},
                 {2 * std::numbers::pi, -0.02256066175, 1.418151576},
                 {10, -0.04545643300, 1.658347594}};
    for (const auto& c : kCiSi) {
        double ci = 0, si = 0;
        field::ci_si(c.x, ci, si);
        expect_rel(ci, c.ci, "Ci(" + std::to_string(c.x) + ")");
        expect_rel(si, c.si, "Si(" + std::to_string(c.x) + ")");
    }
}

TEST(FieldDipole, TheClosedFormsGiveTheTextbookHalfWaveFigures) {
    const double k = 2 * std::numbers::pi;  // lambda = 1 m
    expect_cx(field::closed_self(0.5, 1e-6, k), 73.12960179, 42.54454728, "thin half-wave Z11");
    const struct {
        double d, re, im;
    } kMutual[] = {
        {0.25, 40.78571986, -28.34905210}, {0.5, -12.53207722, -29.92864075}, {1.0, 4.011630963, 17.74202934}};
    for (const auto& m : kMutual) {
        expect_cx(field::side_by_side(0.25, m.d, k), m.re, m.im, "Z12 at " + std::to_string(m.d));
    }
}

TEST(FieldDipole, TheDipoleAloneOverItsImageAtThreeHeights) {
    const double F = 7.1, L = 142.5 / F;  // 20.07042254 m
    const struct {
        double h_frac;
        double two[2], one[2], Z_LR[2], Z12[2];
    } kHeights[] = {
        {0.15,
         {41.25673561, -6.538468414},
         {37.75824991, -10.04460514},
         {20.95008833, 38.67034958},
         {25.16910455, -29.80055985}},
        {0.25,
         {80.24429217, -13.04601756},
         {73.76643788, -14.11576296},
         {41.04476095, 37.11393697},
         {-10.61742316, -25.75446340}},
        {0.5,
         {62.47229532, -55.84304794},
         {59.73644239, -55.27263911},
         {33.92130599, 14.48920249},
         {3.326206080, 15.14905803}},
    };
    for (const auto& h : kHeights) {
        SCOPED_TRACE(h.h_frac);
        const double H = (h.h_frac * 300) / F;
        const field::DipoleParts p = field::dipole_parts(L, 2, H, F);
        // The table gives L to 10 digits; the worked cases use 142.5 / F.
        const double rel = 2e-9;
        expect_cx(p.ZD, h.two[0], h.two[1], "two-term ZD", rel);
        expect_cx(p.Z1, h.two[0] / 2, h.two[1] / 2, "Z1", rel);
        expect_cx(p.Z_LR, h.Z_LR[0], h.Z_LR[1], "Z_LR", rel);
        const field::OneTermDipole o = field::one_term_dipole(L, 2, H, F);
        expect_cx(o.ZD, h.one[0], h.one[1], "one-term ZD", rel);
        expect_cx(o.Z11, 62.69492110, -39.78333212, "Z11", rel);
        expect_cx(o.Z12, h.Z12[0], h.Z12[1], "Z12", rel);
        expect_rel(o.sin2, 0.9938441703, "sin^2 kh", rel);
    }
    const field::DipoleParts q = field::dipole_parts(L, 2, (0.25 * 300) / F, F);
    expect_cx(q.Z11, 73.31234429, -13.97907304, "Galerkin Z_11", 2e-9);
    expect_cx(q.Z12, 69.95150063, -10.27448242, "Galerkin Z_12", 2e-9);
    expect_cx(q.Z22, 66.74476176, -8.85533988, "Galerkin Z_22", 2e-9);
    expect_rel(q.v1, 0.9969173337, "v1", 2e-9);
    expect_rel(q.v2, 0.9215409043, "v2", 2e-9);
    // Free space: the closed form without the image, referred to the feed point.
    const double k = (2 * std::numbers::pi) / (300 / F);
    expect_cx(field::mul(field::closed_self(L, 0.001, k), 1 / q.v1 / q.v1), 63.08325085, -40.02974843, "free-space ZD",
              2e-9);
}

// The reaction code with the first basis current alone is the one-term
// induced-EMF dipole: Z_11 / sin^2(kh) against (Z11 - Z12) / sin^2(kh),
// within a few tenths of a per cent over bands, heights and lengths near
// half a wave (the sums are quadratures of the same integrals; the closed
// form's thin-wire self term differs from the reduced kernel's at that level).
TEST(FieldDipole, TheFirstBasisAloneIsTheOneTermClosedForm) {
    for (const double F : {3.6, 7.1, 14.2, 28.5}) {
        for (const double h_frac : {0.15, 0.25, 0.5, 1.0}) {
            for (const double l_frac : {0.45, 0.475, 0.5}) {
                const double lambda = 300 / F, L = l_frac * lambda, H = h_frac * lambda;
                const field::DipoleParts p = field::dipole_parts(L, 2, H, F);
                const field::OneTermDipole o = field::one_term_dipole(L, 2, H, F);
                const Cx galerkin = field::mul(p.Z11, 1 / (p.v1 * p.v1));
                const double err = field::mag(galerkin - o.ZD) / field::mag(o.ZD);
                EXPECT_LT(err, 2e-3) << F << " MHz, H " << h_frac << " lambda, L " << l_frac << " lambda";
                // The second basis moves ZD well beyond that: the two are not the same solution.
                if (h_frac == 0.25 && l_frac == 0.475) {
                    EXPECT_GT(field::mag(p.ZD - o.ZD) / field::mag(o.ZD), 0.03);
                }
            }
        }
    }
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

void expect_same_bits(const FieldFigures& a, const FieldFigures& b, const std::string& where) {
    const double FieldFigures::*kFields[] = {&FieldFigures::I2,      &FieldFigures::I3,       &FieldFigures::I3MAX,
                                             &FieldFigures::S_I3MAX, &FieldFigures::I_SHACK,  &FieldFigures::P_CHOKE,
                                             &FieldFigures::SWR,     &FieldFigures::U3_FIELD, &FieldFigures::P_B1,
                                             &FieldFigures::P_L};
    for (const auto f : kFields) EXPECT_EQ(bits(a.*f), bits(b.*f)) << where << ": " << a.*f << " vs " << b.*f;
    const Cx FieldFigures::*kCx[] = {&FieldFigures::ZD,     &FieldFigures::Z1,  &FieldFigures::Zc,
                                     &FieldFigures::Zc_top, &FieldFigures::Zin, &FieldFigures::I3c};
    for (const auto f : kCx) {
        EXPECT_EQ(bits((a.*f).re), bits((b.*f).re)) << where;
        EXPECT_EQ(bits((a.*f).im), bits((b.*f).im)) << where;
    }
}

TEST(FieldReaction, SelfTermsSummedTogetherHaveEachTermsOwnBits) {
    // A horizontal wire's two self terms (on its radius, and at twice its
    // height with the image's sign) are summed in one pass over its current:
    // each must come out as the self term worked out alone.
    const double k = 2 * 3.141592653589793 / 42.0;
    auto cur = [k](double s) {
        return field::CurrentAt{{std::cos(k * s) + 0.25, 0.1 * s}, {-k * std::sin(k * s), 0.1}};
    };
    for (const double len : {0.7, 12.5, 60.0}) {
        for (const double rho : {0.0035, 0.6}) {
            field::SelfKernel ga, gb;
            field::self_kernel(len, rho, k, ga);
            field::self_kernel(len, 2 * rho + 0.3, k, gb);
            std::array<Cx, 2> both;
            field::self_terms<2>({&ga, &gb}, {1.0, -1.0}, len, cur, cur, k, both);
            const Cx a = field::self_term(len, cur, cur, rho, 1.0, k);
            const Cx b = field::self_term(len, cur, cur, 2 * rho + 0.3, -1.0, k);
            const std::string where = "len " + std::to_string(len) + ", rho " + std::to_string(rho);
            EXPECT_EQ(bits(both[0].re), bits(a.re)) << where;
            EXPECT_EQ(bits(both[0].im), bits(a.im)) << where;
            EXPECT_EQ(bits(both[1].re), bits(b.re)) << where;
            EXPECT_EQ(bits(both[1].im), bits(b.im)) << where;
            EXPECT_TRUE(std::isfinite(a.re) && std::isfinite(b.im)) << where;
        }
    }
}

TEST(FieldJunction, TheCacheGivesTheSameBitsAsNoCache) {
    // One cache through a run of cases: the coax, route, choke and ground
    // changing under a fixed dipole (kept), then the dipole's height, length,
    // wire and frequency changing one at a time (worked out again), and back.
    FieldCache cache;
    std::vector<Solved> runs;
    for (const Inputs& in : kInputs) runs.push_back(inputs_of(in));
    Solved s = inputs_of(kInputs[3]);
    s.cd.RG = 3;
    runs.push_back(s);
    s.cd.DIA2 = 10;
    runs.push_back(s);
    s.path.coax_m *= 1.25;
    runs.push_back(s);
    for (double CaseData::*f : {&CaseData::H, &CaseData::L, &CaseData::DIA, &CaseData::F}) {
        s.cd.*f *= 1.01;
        runs.push_back(s);
    }
    runs.push_back(inputs_of(kInputs[3]));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Solved& r = runs[i];
        FieldFigures cached, fresh;
        calculate_field(r.cd, r.path, r.choke_ptr(), cached, &cache);
        calculate_field(r.cd, r.path, r.choke_ptr(), fresh);
        expect_same_bits(cached, fresh, "run " + std::to_string(i));
        EXPECT_EQ(cache.dipole.H, r.cd.H);  // the cache holds the last dipole
    }
}

TEST(FieldJunction, TheKeptKernelsGiveTheSameBitsAsTheRouteAndItsChokeChange) {
    // Under one dipole (B1, C1, A2 and K4 share it) the cache keeps the
    // kernels of the braid's sums while the wires' places are, and the
    // far-field kernels while the far-field points are: the route, its run
    // height, the coax length, the braid's diameter and the choke's place
    // changing one at a time and back, with the line model's far-field share
    // worked out through the same cache between them.
    std::vector<Solved> runs;
    const Solved b1 = inputs_of(kInputs[3]), c1 = inputs_of(kInputs[6]), a2 = inputs_of(kInputs[1]);
    const Solved k4 = inputs_of(kInputs[12]);
    runs.push_back(b1);
    runs.push_back(b1);  // all kept
    runs.push_back(c1);
    runs.push_back(a2);
    runs.push_back(b1);
    Solved s = b1;
    s.path.run_height_m = 1.0;
    runs.push_back(s);
    s = b1;
    s.cd.DIA2 = 10;
    runs.push_back(s);
    runs.push_back(b1);
    runs.push_back(k4);
    s = k4;
    s.choke.at_m *= 0.5;  // on the wire down: other far-field points
    runs.push_back(s);
    s.choke.R = 200;  // the same points, another current
    runs.push_back(s);
    runs.push_back(k4);
    s = c1;
    s.path.coax_m *= 1.5;
    runs.push_back(s);
    FieldCache cache;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Solved& r = runs[i];
        const std::string where = "run " + std::to_string(i);
        FieldFigures cached, fresh;
        calculate_field(r.cd, r.path, r.choke_ptr(), cached, &cache);
        calculate_field(r.cd, r.path, r.choke_ptr(), fresh);
        expect_same_bits(cached, fresh, where);
        CaseData cd = r.cd;
        BraidFigures bf;
        calculate_route(cd, r.path, r.choke_ptr(), bf);
        EXPECT_EQ(bits(line_field_share(cd, r.path, bf, &cache)), bits(line_field_share(cd, r.path, bf))) << where;
    }
}

TEST(FieldJunction, TheFieldFiguresReplaceTheJunctionsOfTheLineModel) {
    const Solved s = inputs_of(kInputs[12]);  // K4: a choke inside the run
    CaseData cd = s.cd;
    BraidFigures bf;
    calculate_route(cd, s.path, s.choke_ptr(), bf);
    const CaseData line = cd;
    FieldFigures f;
    calculate_field(s.cd, s.path, s.choke_ptr(), f);
    apply_field(cd, bf, f);
    EXPECT_EQ(cd.R5, f.Zin.re);
    EXPECT_EQ(cd.X5, f.Zin.im);
    EXPECT_EQ(cd.RIN1, f.Z1.re);
    EXPECT_EQ(cd.XCOAX, f.Zc.im);
    EXPECT_EQ(cd.I3, f.I3);
    EXPECT_EQ(cd.U3, f.U3_FIELD);
    EXPECT_EQ(cd.SWR, f.SWR);
    EXPECT_EQ(bf.I3MAX, f.I3MAX);
    EXPECT_EQ(bf.I_SHACK, f.I_SHACK);
    EXPECT_EQ(bf.LINE_R, f.Zline.re);
    for (const double v : {cd.P1, cd.P2, cd.P3, cd.U1, cd.U2}) EXPECT_TRUE(std::isnan(v));
    // What the junction does not decide is the line model's.
    EXPECT_EQ(bits(cd.LAMBDA), bits(line.LAMBDA));
    EXPECT_EQ(bits(cd.RRT), bits(line.RRT));
    EXPECT_EQ(bits(cd.RO3), bits(line.RO3));
}

// The far-field share of the line model's currents, checked on currents
// whose share is known: handed the field junction's own pieces, top current
// and line impedance (as apply_field leaves them), it is U3_FIELD.
TEST(FieldJunction, TheLineModelsFarFieldShareIsUThreeFieldOnTheFieldCurrents) {
    for (const std::size_t i : {0u, 3u, 6u, 10u, 12u}) {
        SCOPED_TRACE(kInputs[i].name);
        const Solved s = inputs_of(kInputs[i]);
        CaseData cd = s.cd;
        BraidFigures bf;
        calculate_route(cd, s.path, s.choke_ptr(), bf);
        FieldFigures f;
        calculate_field(s.cd, s.path, s.choke_ptr(), f);
        apply_field(cd, bf, f);
        expect_rel(line_field_share(cd, s.path, bf), f.U3_FIELD, "share", 1e-12);
    }
    // On the line model's own currents it is a share, and it differs from
    // the line model's U3 (which takes the braid's power from Re Zc).
    const Solved a3 = inputs_of(kInputs[2]);
    CaseData cd = a3.cd;
    BraidFigures bf;
    calculate_route(cd, a3.path, nullptr, bf);
    const double share = line_field_share(cd, a3.path, bf);
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 100);
    EXPECT_GT(std::abs(share - cd.U3), 1e-3);
}

TEST(FieldJunction, LongAndDegenerateBraidsStayFiniteAndBounded) {
    // A braid of 100 wavelengths keeps its far-field points bounded; a run
    // height equal to the antenna height drops the first wire.
    const Solved base = inputs_of(kInputs[3]);
    const struct {
        const char* name;
        BraidRoute route;
        double coax, h0;
    } kOdd[] = {{"100 wavelengths", BraidRoute::slope, 100 * 300 / 7.1, 0.3},
                {"run at the antenna height", BraidRoute::ground, base.path.coax_m, base.cd.H}};
    for (const auto& o : kOdd) {
        SCOPED_TRACE(o.name);
        FieldFigures f;
        calculate_field(base.cd, {o.route, o.coax, o.h0}, nullptr, f);
        EXPECT_TRUE(std::isfinite(f.Zin.re) && std::isfinite(f.Zin.im));
        EXPECT_TRUE(std::isfinite(f.U3_FIELD));
        EXPECT_LE(f.braid_nodes, 8u * static_cast<std::size_t>(field::FAR_POINTS_MAX));
    }
}

}  // namespace
}  // namespace coaxleak
