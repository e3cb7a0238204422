// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/feed.h"

#include <cmath>
#include <limits>

#include "maths/maths.h"
#include "model/CaseData.h"

#if defined(__FAST_MATH__)
#error "the antenna model must not be compiled with -ffast-math"
#endif

namespace coaxleak {

FeedMatch feed_swr(double R5, double X5, Impedance Z0) {
    FeedMatch m{};
    // X5 - (-2) and X5 + (-2) are X5 + 2 and X5 - 2 exactly.
    m.Y = std::sqrt(((R5 - Z0.R) * (R5 - Z0.R) + (X5 - Z0.X) * (X5 - Z0.X)) /
                    ((R5 + Z0.R) * (R5 + Z0.R) + (X5 + Z0.X) * (X5 + Z0.X)));  // 53
    m.SWR = (m.Y + 1) / (1 - m.Y);                                             // 54
    return m;
}

FeedNetwork feed_network(const CaseData& cd) {
    FeedNetwork net;
    net.half = {cd.RIN1, cd.XIN1};
    net.braid = {cd.RCOAX, cd.XCOAX};
    // RWIRE is per metre, so RWIRE L / 4 is half the resistance of one half-dipole; R3 already
    // covers the whole braid and is only halved.
    net.half_divisor = (((cd.RWIRE * cd.L) / 4) / cd.RRT) + 1;
    net.braid_divisor = ((cd.R3 / 2) / cd.RR3) + 1;
    return net;
}

FeedFigures solve_feed(const FeedNetwork& net, Impedance Z0) {
    double A, B, C, D, Y;
    const double RIN1 = net.half.R, XIN1 = net.half.X;
    const double RC = net.braid.R + net.load.R;  // the braid with its load
    const double XC = net.braid.X + net.load.X;
    FeedFigures f{};

    A = RC * RIN1 - XC * XIN1;   // 35
    B = RC * XIN1 + RIN1 * XC;   // 36
    C = RC + RIN1;               // 37
    D = XC + XIN1;               // 38
    Y = C * C + D * D;           // 39
    f.R4 = (A * C + B * D) / Y;  // 40
    f.X4 = (B * C - A * D) / Y;  // 41
    f.R5 = RIN1 + f.R4;          // 42
    f.X5 = XIN1 + f.X4;          // 43

    f.I1 = 1;                                                                // 44
    f.I2 = f.I1 * std::sqrt((RC * RC + XC * XC) / (C * C + D * D));          // 45
    f.I3 = f.I1 * std::sqrt((RIN1 * RIN1 + XIN1 * XIN1) / (C * C + D * D));  // 46

    f.P1 = (RIN1 * (f.I1 * f.I1)) / net.half_divisor;          // 47
    f.P2 = (RIN1 * (f.I2 * f.I2)) / net.half_divisor;          // 48
    f.P3 = (net.braid.R * (f.I3 * f.I3)) / net.braid_divisor;  // 49

    f.U1 = (f.P1 * 100) / ((f.P1 + f.P2) + f.P3);  // 50
    f.U2 = (f.P2 * 100) / ((f.P1 + f.P2) + f.P3);  // 51
    f.U3 = (f.P3 * 100) / ((f.P1 + f.P2) + f.P3);  // 52

    const FeedMatch m = feed_swr(f.R5, f.X5, Z0);
    f.Y = m.Y;      // 53
    f.SWR = m.SWR;  // 54
    f.P_LOAD = net.load.R * (f.I3 * f.I3);
    return f;
}

NotionalLosses notional_losses(double U3) {
    // 100 / U3 with the IEEE result but without dividing by zero: 100 / +0 is
    // +inf and 100 / -0 is -inf.
    double q;
    if (U3 != 0 || std::isnan(U3)) {
        q = 100 / U3;
    } else {
        q = std::signbit(U3) ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // ln q, with ln 0 = -inf (U3 infinite) and ln +inf = +inf, and no value
    // (NaN) where q is negative or NaN, without touching the library's error
    // state.
    double ln_q;
    if (q > 0) {
        ln_q = maths::log(q);
    } else if (q == 0) {
        ln_q = -std::numeric_limits<double>::infinity();
    } else {
        ln_q = std::numeric_limits<double>::quiet_NaN();
    }
    return {4.343 * ln_q, 0.721 * ln_q};
}

}  // namespace coaxleak
