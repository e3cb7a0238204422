#include "analysis/choke.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "model/model.h"

namespace coaxleak {

ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH, Impedance z0) {
    FeedNetwork net = feed_network(cd);
    net.load = {RCH, XCH};
    return solve_feed(net, z0);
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

ChokePoint choke_at(const CaseData& base, double f, double rch, double xch, double target_u3, Impedance z0) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    ChokePoint p;
    p.cd = base;
    p.cd.F = std::max(f, MIN_F);
    CALCULATE(p.cd);
    p.cd.SWR = feed_swr(p.cd.R5, p.cd.X5, z0).SWR;  // the model's own with the default z0
    p.rch = std::isnan(target_u3) ? rch : least_choke_r(p.cd, xch, target_u3);
    if (std::isfinite(p.rch)) {
        p.ch = apply_choke(p.cd, p.rch, xch, z0);
    } else {
        p.reached = false;
        p.ch = {NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN};
    }
    return p;
}

}  // namespace coaxleak
