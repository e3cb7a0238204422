// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing coax lengths that keep the braid quiet over a set of bands.
#include <cstddef>
#include <functional>
#include <vector>

#include "analysis/bands.h"
#include "analysis/range.h"
#include "model/CaseData.h"

namespace coaxleak::analysis {

// What "quiet" means: the braid's share of the radiated power U3 (%), or the
// braid current I3 (per 1 A source current, counted in % of it).
enum class AdviseBy { U3, I3 };

// The worst figures over the chosen bands at one coax length.
struct BandsWorst {
    double worst_u3 = 0;             // worst U3 over all the bands, %
    double worst_i3 = 0;             // worst I3 over all the bands, A per 1 A
    std::vector<double> band_u3;     // worst U3 in each band, in the bands' order
    std::vector<double> band_i3;     // worst I3 in each band
    double worst_i3max = 0;          // worst I3MAX (largest current along the braid) over all the bands, A per 1 A
    std::vector<double> band_i3max;  // worst I3MAX in each band
    bool high_impedance = false;     // some sample's RIN1 above HIGH_IMPEDANCE_OHMS
};

// The figures with the coax length set to H (raised to its minimum), each
// band sampled as by band_stats, the braid along ROUTE.
BandsWorst worst_over_bands(const CaseData& base, const std::vector<Band>& bands, double H,
                            const CaseRoute& route = CaseRoute{});

// The ranking figure: worst U3 (%), or worst I3 in % of the source current;
// a figure that is not a number ranks last.
double advise_key(const BandsWorst& w, AdviseBy by);

struct Advice {
    double coax_m = 0;  // coax length (= antenna height unless the route has one), m
    BandsWorst worst;
    bool range_end = false;  // an end of the range, lower than its neighbour: no dip inside
};

// The TOP coax lengths in COAX whose worst figure over BANDS is smallest:
// every grid point is evaluated (in parallel), and the local minima of the
// grid are taken best first, each one that lies within FOLD_M metres of one
// already taken folded into that better one (so one dip with ripples on it
// is listed once, at its best); each minimum taken is refined by
// golden-section search within one step either side, and the refined minima
// are returned best first. An end of the range that is lower than its one
// neighbour counts as a minimum (marked range_end when refining keeps it at
// the end); a grid with fewer than TOP distinct minima gives fewer lengths.
// TICK, when given, is called (from any worker thread) after each grid
// point; once it returns false the remaining points are skipped and the
// result is incomplete (the caller drops it).
using AdviseTick = std::function<bool()>;
std::vector<Advice> advise(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top,
                           unsigned threads, AdviseBy by = AdviseBy::U3, const CaseRoute& route = CaseRoute{},
                           const AdviseTick& tick = {}, double fold_m = 0);

// A stretch of coax lengths to avoid: every grid point from FROM to TO
// (metres, in the range's order) has some band whose worst figure exceeds
// the limit.
struct AvoidInterval {
    double from = 0;
    double to = 0;
    double worst = 0;  // the largest ranking figure inside, %
};

// The grid points of COAX where any band's worst U3 (or I3, in % of the
// source current) exceeds LIMIT_PCT, as maximal runs of neighbouring points.
std::vector<AvoidInterval> avoid_intervals(const CaseData& base, const std::vector<Band>& bands, const Range& coax,
                                           double limit_pct, unsigned threads, AdviseBy by = AdviseBy::U3,
                                           const CaseRoute& route = CaseRoute{}, const AdviseTick& tick = {});

// The lengths to avoid band by band: each band's runs of grid points where
// its own worst figure exceeds the limit, and whether it does at every grid
// point (a band that no length of the range can help).
struct BandAvoid {
    std::vector<AvoidInterval> runs;
    bool everywhere = false;
    double worst = 0;  // the band's largest ranking figure over the range, %
};
struct AvoidReport {
    std::vector<AvoidInterval> any;  // as avoid_intervals: some band exceeds the limit
    std::vector<BandAvoid> bands;    // in the bands' order
};
AvoidReport avoid_report(const CaseData& base, const std::vector<Band>& bands, const Range& coax, double limit_pct,
                         unsigned threads, AdviseBy by = AdviseBy::U3, const CaseRoute& route = CaseRoute{},
                         const AdviseTick& tick = {});

}  // namespace coaxleak::analysis
