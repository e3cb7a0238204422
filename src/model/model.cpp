// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "maths/maths.h"

// Every figure must come out the same on every machine: each step rounds to
// double exactly as written. Fast-math would reorder and contract the steps.
#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif
static_assert(std::numeric_limits<double>::is_iec559, "the model needs IEEE doubles");

namespace coaxleak {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;  // exact double of 2 pi

// Integrand of the radiation-resistance sum at sample point T, with
// c = cos(R) computed once by the caller.
inline double integrand(double c, double T, double R) {
    double Y = c - maths::cos(T * R);
    Y = (Y * Y) / (1 - T * T);
    return Y;
}

// Asymptotic auxiliary functions of the sine and cosine integrals:
// Ci(z) = f(z) sin z - g(z) cos z and Si(z) = pi/2 - f(z) cos z - g(z) sin z.
// With z >= 2000 the first dropped terms are below 1e-21 relative. inv_z is
// 1/z, passed so that no caller has to form z itself (4R may overflow).
struct AuxFG {
    double f;
    double g;
};
inline AuxFG aux_fg(double inv_z) {
    const double w = inv_z * inv_z;
    const double f = inv_z * (1 - w * (2 - w * (24 - w * 720)));
    const double g = w * (1 - w * (6 - w * (120 - w * 5040)));
    return {f, g};
}

}  // namespace

std::int32_t radohms_strips(double RADIANS) {
    const double R = std::fabs(RADIANS);
    if (!(R <= RADOHMS_MAX_SAMPLED)) {  // also NaN
        return 0;
    }
    // Round to the nearest integer, a tie to the even one, without relying on
    // the current rounding mode. R - floor(R) is exact for every double.
    const double whole = std::floor(R);
    const double frac = R - whole;
    auto n = static_cast<std::int32_t>(whole);  // 0 .. 357,913,940: in range
    if (frac > 0.5 || (frac == 0.5 && (n & 1) != 0)) {
        ++n;
    }
    return n * 6 + 6;  // at most 2,147,483,646
}

double RADOHMS(double RADIANS) {
    const double R = std::fabs(RADIANS);  // the integrand is even in R
    if (R <= RADOHMS_STRIP_SUM_LIMIT) {
        return radohms_strip_sum(R);
    }
    // A longer conductor (or NaN): the strip sum would cost more than a key
    // may take (about 10 ms at 1e5 radians, growing linearly up to two
    // minutes at the end of the strip range). The exact integral answers in
    // well under a microsecond and differs from the strip sum by a few parts
    // in 1e6 or less, which no figure on the screen shows.
    return radohms_far(R);
}

double radohms_strip_sum(double RADIANS) {
    const double R = std::fabs(RADIANS);
    const std::int32_t STRIPS = radohms_strips(R);
    if (STRIPS == 0) {
        // Beyond the strip range (or NaN): the count would not fit a signed
        // 32-bit integer.
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double N = static_cast<double>(STRIPS);
    const double c = maths::cos(R);
    double SUM = 0;
    // Odd samples carry weight 4, even ones weight 2, added in increasing
    // order. STRIPS is even, so the pairs run up to STRIPS - 2 and the last
    // sample, STRIPS - 1, is odd.
    std::int32_t I = 1;
    for (; I < STRIPS - 1; I += 2) {
        SUM = SUM + integrand(c, static_cast<double>(I) / N, R) * 4;
        SUM = SUM + integrand(c, static_cast<double>(I + 1) / N, R) * 2;
    }
    SUM = SUM + integrand(c, static_cast<double>(I) / N, R) * 4;
    SUM = SUM + (c - 1) * (c - 1);  // t = 0, weight 1; t = 1 adds nothing
    return (SUM * 20) / N;
}

double radohms_far(double RADIANS) {
    constexpr double GAMMA = std::numbers::egamma_v<double>;
    constexpr double LN2 = std::numbers::ln2;
    constexpr double PI = std::numbers::pi;
    const double R = std::fabs(RADIANS);
    // NaN and infinity: cos gives NaN, and NaN carries through.
    const maths::SinCos cs = maths::sincos(R);
    const double c = cs.cos;
    const double s = cs.sin;
    const double lnR = maths::log(R);
    const double invR = 1 / R;
    // Angles 2R and 4R by the double-angle identities, so that 4R is never
    // formed (it overflows above 4.5e307).
    const double c2 = (c - s) * (c + s);
    const double s2 = 2 * c * s;
    const double c4 = (c2 - s2) * (c2 + s2);
    const double s4 = 2 * c2 * s2;
    const AuxFG a2 = aux_fg(invR / 2);
    const AuxFG a4 = aux_fg(invR / 4);
    const double ci2 = a2.f * s2 - a2.g * c2;
    const double ci4 = a4.f * s4 - a4.g * c4;
    const double si2 = PI / 2 - a2.f * c2 - a2.g * s2;
    const double si4 = PI / 2 - a4.f * c4 - a4.g * s4;
    // With Cin(z) = gamma + ln z - Ci(z), the integral times 60 is
    // 30 [c^2 (2 Cin(2R) - Cin(4R)/2) + s^2 Cin(4R)/2 - 2 c s (Si(2R) - Si(4R)/2)].
    const double cin4 = ((GAMMA + 2 * LN2) + lnR) - ci4;
    const double cos_part = (((1.5 * GAMMA + LN2) + 1.5 * lnR) - 2 * ci2) + ci4 / 2;
    const double sin_part = cin4 / 2;
    const double cross = si2 - si4 / 2;
    return ((c * c) * cos_part + (s * s) * sin_part - (2 * c * s) * cross) * 30;
}

void CALCULATE(CaseData& cd) {
    CalculateLocals unused;
    CALCULATE(cd, unused);
}

void CALCULATE(CaseData& cd, CalculateLocals& locals) {
    double A1, A3, A, B, C, D, E, J, Y;
    const double L = cd.L, DIA = cd.DIA, H = cd.H, DIA2 = cd.DIA2, RG = cd.RG, F = cd.F;

    cd.OMEGA = F * TWO_PI;  // 1
    cd.LAMBDA = 300 / F;    // 2
    {
        const double u = (H * 2) / L;
        const double q = std::sqrt(u * u + 1);
        cd.ROT = ((((maths::log((H * 4000) / DIA) - 0.3069) - maths::log(q + 1)) + q) - u) * 60;  // 3
    }
    cd.RWIRE = (std::sqrt(F) / 12) / DIA;  // 4
    cd.BT = TWO_PI / cd.LAMBDA;            // 5
    {
        locals.ARG6 = (cd.BT * L) / 2;  // stored before the call
        cd.RRT = RADOHMS(locals.ARG6);  // 6
    }
    cd.RT = cd.RWIRE + (cd.RRT * 4) / L;         // 7
    cd.AT = (cd.RT / 2) / cd.ROT;                // 8
    cd.XOT = ((cd.RT * (-300)) / 2) / cd.OMEGA;  // 9

    cd.L1 = L / 2;          // 10
    cd.B1 = cd.BT * cd.L1;  // 11
    A1 = cd.AT * cd.L1;     // 12
    locals.A1 = A1;
    const double grow1 = maths::exp(A1 * 2);                  // the same factor in 13 and 14
    const maths::SinCos turn1 = maths::sincos(cd.B1 * 2);     // the same angle in 13 and 14
    A = grow1 * turn1.cos;                                    // 13
    B = grow1 * turn1.sin;                                    // 14
    E = ((A * A + B * B) - 1) / ((A - 1) * (A - 1) + B * B);  // 15
    locals.E15 = E;
    J = (B * (-2)) / ((A - 1) * (A - 1) + B * B);  // 16
    locals.J16 = J;
    cd.RIN1 = cd.ROT * E - cd.XOT * J;  // 17
    cd.XIN1 = cd.XOT * E + cd.ROT * J;  // 18

    cd.RO3 = (maths::log((H * 2000) / DIA2) - 1) * 60;  // 19
    cd.B3 = (H * TWO_PI) / cd.LAMBDA;                   // 20
    cd.RR3 = RADOHMS(cd.B3);                            // 21
    cd.R3 = ((H * std::sqrt(F)) / 12) / DIA2;           // 22
    A3 = ((cd.R3 + cd.RR3 * 2) / 2) / cd.RO3;           // 23
    locals.A3 = A3;
    cd.XO3 = ((((cd.R3 + cd.RR3 * 2) * (-300)) / H) / 2) / cd.OMEGA;  // 24
    const double grow3 = maths::exp(A3 * 2);                          // the same factor in 25 and 26
    const maths::SinCos turn3 = maths::sincos(cd.B3 * 2);             // the same angle in 25 and 26
    A = grow3 * turn3.cos;                                            // 25
    B = grow3 * turn3.sin;                                            // 26
    Y = (RG + cd.RO3) * (RG + cd.RO3) + cd.XO3 * cd.XO3;              // 27
    C = ((RG * RG - cd.RO3 * cd.RO3) - cd.XO3 * cd.XO3) / Y;          // 28
    locals.C28 = C;
    D = (((-RG) * cd.XO3) * 2) / Y;  // 29
    locals.D29 = D;
    Y = (A - C) * (A - C) + (B - D) * (B - D);    // 30
    E = (((A * A - C * C) + B * B) - D * D) / Y;  // 31
    locals.E31 = E;
    J = ((A * D - B * C) * 2) / Y;  // 32
    locals.J32 = J;
    cd.RCOAX = cd.RO3 * E - cd.XO3 * J;  // 33
    cd.XCOAX = cd.XO3 * E + cd.RO3 * J;  // 34

    // 35 to 54: the feed network, with no load on the braid.
    const FeedFigures f = solve_feed(feed_network(cd));
    cd.R4 = f.R4;
    cd.X4 = f.X4;
    cd.R5 = f.R5;
    cd.X5 = f.X5;
    cd.I1 = f.I1;
    cd.I2 = f.I2;
    cd.I3 = f.I3;
    cd.P1 = f.P1;
    cd.P2 = f.P2;
    cd.P3 = f.P3;
    cd.U1 = f.U1;
    cd.U2 = f.U2;
    cd.U3 = f.U3;
    locals.Y53 = f.Y;
    cd.SWR = f.SWR;
}

}  // namespace coaxleak
