/*
 * Solves the feed point with a choke as the load of the feed network, and finds the least choke
 * resistance for a wanted U3 by doubling a trial value until it suffices and then bisecting.
 */
#include "cli/choke.h"

#include <cmath>
#include <limits>

namespace coaxleak {

ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH) {
    FeedNetwork net = feed_network(cd);
    net.load = {RCH, XCH};
    return solve_feed(net);
}

double least_choke_r(const CaseData& cd, double XCH, double TARGET_U3) {
    auto u3 = [&](double rch) { return apply_choke(cd, rch, XCH).U3; };
    if (u3(0) <= TARGET_U3) return 0;
    constexpr double LIMIT = 1e12;
    double hi = 1;
    // Negated so that a NaN counts as not reached and the doubling ends at infinity.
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
    // The upper end is returned because it is the one known to meet the target.
    return hi;
}

}  // namespace coaxleak
