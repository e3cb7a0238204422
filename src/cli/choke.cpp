#include "cli/choke.h"

#include <cmath>
#include <limits>

namespace coaxleak {

ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH) {
    // The steps of the model from the parallel impedance on, with the braid's
    // input impedance replaced by the choke-loaded one, in the same order.
    ChokeFigures r{};
    const double RC = cd.RCOAX + RCH;
    const double XC = cd.XCOAX + XCH;
    const double A = RC * cd.RIN1 - XC * cd.XIN1;
    const double B = RC * cd.XIN1 + cd.RIN1 * XC;
    const double C = RC + cd.RIN1;
    const double D = XC + cd.XIN1;
    double Y = C * C + D * D;
    r.R4 = (A * C + B * D) / Y;
    r.X4 = (B * C - A * D) / Y;
    r.R5 = cd.RIN1 + r.R4;
    r.X5 = cd.XIN1 + r.X4;

    r.I1 = 1;
    r.I2 = r.I1 * std::sqrt((RC * RC + XC * XC) / (C * C + D * D));
    r.I3 = r.I1 * std::sqrt((cd.RIN1 * cd.RIN1 + cd.XIN1 * cd.XIN1) / (C * C + D * D));

    r.P1 = (cd.RIN1 * (r.I1 * r.I1)) / ((((cd.RWIRE * cd.L) / 4) / cd.RRT) + 1);
    r.P2 = (cd.RIN1 * (r.I2 * r.I2)) / ((((cd.RWIRE * cd.L) / 4) / cd.RRT) + 1);
    r.P3 = (cd.RCOAX * (r.I3 * r.I3)) / (((cd.R3 / 2) / cd.RR3) + 1);

    r.U1 = (r.P1 * 100) / ((r.P1 + r.P2) + r.P3);
    r.U2 = (r.P2 * 100) / ((r.P1 + r.P2) + r.P3);
    r.U3 = (r.P3 * 100) / ((r.P1 + r.P2) + r.P3);

    Y = std::sqrt(((r.R5 - 75) * (r.R5 - 75) + (r.X5 + 2) * (r.X5 + 2)) /
                  ((r.R5 + 75) * (r.R5 + 75) + (r.X5 - 2) * (r.X5 - 2)));
    r.SWR = (Y + 1) / (1 - Y);
    r.P_CHOKE = RCH * (r.I3 * r.I3);
    return r;
}

double least_choke_r(const CaseData& cd, double XCH, double TARGET_U3) {
    auto u3 = [&](double rch) { return apply_choke(cd, rch, XCH).U3; };
    if (u3(0) <= TARGET_U3) return 0;
    constexpr double LIMIT = 1e12;
    double hi = 1;
    while (!(u3(hi) <= TARGET_U3)) {
        hi *= 2;
        if (hi > LIMIT) return std::numeric_limits<double>::infinity();
    }
    double lo = hi == 1 ? 0 : hi / 2;
    // Invariant: u3(lo) > target >= u3(hi).
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (u3(mid) <= TARGET_U3) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

}  // namespace coaxleak
