// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/choke.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "model/model.h"

namespace coaxleak::analysis {

// Works out what a choke in the braid does to a case's figures and, when a target is given, finds
// the least resistance that meets it. ChokeRun::row picks the frequency, place and impedance and
// hands them to the routed choke_at, which solves the case without and then with the choke; the
// shorter choke_at instead swaps the load of the feed network here. Both search through least_r,
// with a NaN target meaning that the given resistance is used. A target that cannot be met travels
// as an infinite resistance, NaN figures and a false reached.
ChokeFigures apply_choke(const CaseData& cd, double RCH, double XCH, Impedance z0) {
    FeedNetwork net = feed_network(cd);
    net.load = {RCH, XCH};
    return solve_feed(net, z0);
}

namespace {

// The least resistance at which U3_OF(R) (U3 or a current) is at most
// TARGET_U3, by doubling and bisection; infinity beyond 1e12 ohms.
template <class U3Of>
double least_r(U3Of&& u3, double TARGET_U3) {
    if (u3(0) <= TARGET_U3) return 0;
    constexpr double LIMIT = 1e12;
    double hi = 1;
    // The negated test counts a NaN figure as not met, so such a case ends at infinity instead of
    // passing for a solution.
    while (!(u3(hi) <= TARGET_U3)) {
        hi *= 2;
        if (hi > LIMIT) return std::numeric_limits<double>::infinity();
    }
    // The last doubling that failed is hi / 2: a target first met at 8 ohms is bisected between 4
    // and 8. With hi still 1, the only failure known is at 0.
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
    // The upper end is returned because the figure was evaluated there and met the target; lo
    // still misses it.
    return hi;
}

}  // namespace

double least_choke_r(const CaseData& cd, double XCH, double TARGET_U3) {
    return least_r([&](double rch) { return apply_choke(cd, rch, XCH).U3; }, TARGET_U3);
}

ChokePoint choke_at(const CaseData& base, double f, double rch, double xch, double target_u3, Impedance z0) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    ChokePoint p;
    p.cd = base;
    p.cd.F = std::max(f, MIN_F);
    // F must be in place before this, and the feed network that apply_choke builds needs the
    // results stored here.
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

ChokePoint choke_at(const CaseData& base, double f, double rch, double xch, double target, Impedance z0,
                    const CaseRoute& route, double at, ChokeAim aim) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    CaseData in = base;
    in.F = std::max(f, MIN_F);
    const RoutedCase without = route_case(in, route);
    ChokePoint p;
    p.cd = without.cd;
    p.cd.SWR = feed_swr(p.cd.R5, p.cd.X5, z0).SWR;
    p.braid_without = without.braid;
    p.u3_field_without = without.U3_FIELD;
    // Every trial resistance solves the whole routed case again from the uncalculated inputs, so a
    // target search costs one route_case per step.
    auto with = [&](double r) {
        const BraidChoke ch{at, r, xch};
        return route_case(in, route, &ch);
    };
    const auto figure = [&](double r) {
        const RoutedCase w = with(r);
        switch (aim) {
            case ChokeAim::i3: return w.cd.I3;
            case ChokeAim::i_shack: return w.braid.I_SHACK;
            case ChokeAim::u3: break;
        }
        return w.cd.U3;
    };
    p.rch = std::isnan(target) ? rch : least_r(figure, target);
    if (std::isfinite(p.rch)) {
        // least_r returns the resistance alone, so the case is solved once more for its full
        // figures.
        const RoutedCase w = with(p.rch);
        const CaseData& c = w.cd;
        const FeedMatch m = feed_swr(c.R5, c.X5, z0);
        // Filled by position: the order must follow the fields of FeedFigures. Only Y and SWR
        // depend on z0.
        p.ch = {c.R4, c.X4, c.R5, c.X5, c.I1, c.I2, c.I3,  c.P1,
                c.P2, c.P3, c.U1, c.U2, c.U3, m.Y,  m.SWR, w.braid.P_CHOKE};
        p.braid_with = w.braid;
        p.u3_field_with = w.U3_FIELD;
    } else {
        p.reached = false;
        p.ch = {NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN};
        p.braid_with.I3MAX = p.braid_with.S_I3MAX = p.braid_with.I_SHACK = NaN;
    }
    return p;
}

double choke_share(const ChokeSide& s) { return (s.p_choke * 100) / s.rc.cd.R5; }
double ground_power(const ChokeSide& s) { return s.rc.cd.RG * s.rc.braid.I_SHACK * s.rc.braid.I_SHACK; }
// With R5 at 50 ohms, 1 W in RG per 1 A is 1 * 100 / 50 = 2 %.
double ground_share(const ChokeSide& s) { return (ground_power(s) * 100) / s.rc.cd.R5; }

ChokeRow ChokeRun::row(std::size_t i) const {
    // With 3 places, row 7 is frequency 7 / 3 = 2 and place 7 % 3 = 1, both counted from 0.
    const double f = freq.at(i / at.count);
    double rch = r, xch = x;
    if (table) {
        // Raised to MIN_F as choke_at does, so the table is read at the frequency that is solved.
        // With a target, only the table's reactance matters, since the search replaces rch.
        const ChokeTablePoint z = table->at(std::max(f, MIN_F));
        rch = z.r, xch = z.x;
    }
    const double place = at.at(i % at.count);
    const ChokePoint p = choke_at(cd, f, rch, xch, target, z0, route, place, aim);
    ChokeRow row{p.cd.F,
                 place,
                 p.cd.U3,
                 p.rch,
                 xch,
                 {{p.cd, p.braid_without, 0, p.u3_field_without}, 0},
                 {{p.cd, p.braid_with, 0, p.u3_field_with}, p.ch.P_LOAD},
                 p.reached};
    // The side with the choke starts as a copy of the case without it; these assignments replace
    // what the choke changes, with NaN where the target is not met.
    CaseData& w = row.with.rc.cd;
    const ChokeFigures& c = p.ch;
    w.R4 = c.R4, w.X4 = c.X4, w.R5 = c.R5, w.X5 = c.X5, w.I1 = c.I1, w.I2 = c.I2, w.I3 = c.I3;
    w.P1 = c.P1, w.P2 = c.P2, w.P3 = c.P3, w.U1 = c.U1, w.U2 = c.U2, w.U3 = c.U3, w.SWR = c.SWR;
    return row;
}

}  // namespace coaxleak::analysis
