// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run will cost, known before it starts: the number of points and the
// number of strips RADOHMS integrates for them (each point's strip count,
// which grows with the conductors' electrical lengths), and the time that
// comes to on this kind of machine.
#include <cstddef>
#include <vector>

#include "analysis/range.h"
#include "analysis/route.h"
#include "model/CaseData.h"
#include "analysis/bandplan.h"

namespace coaxleak::analysis {

// Measured on the development machine (one core, RelWithDebInfo): about 1 us
// per point for everything but the strip sums, about 10 ns per strip.
inline constexpr double SECONDS_PER_POINT = 1.0e-6;
inline constexpr double SECONDS_PER_STRIP = 10e-9;

// Work as points and strips: a time at SECONDS_PER_POINT and _STRIP.
struct Work {
    double points = 0;
    double strips = 0;
    double seconds() const { return points * SECONDS_PER_POINT + strips * SECONDS_PER_STRIP; }
};

// One stage of a run: its work in all, and the largest piece of it that one
// thread does alone (a band's resonance search, one coax length's
// refinement), which no number of threads shortens.
struct RunStage {
    Work all;
    Work longest;
    double pieces = 0;  // when known: the stage is this many pieces of about the same size
    // When known: the pieces one by one, in the order the threads take them.
    std::vector<Work> piece_list;
};

// The most pieces a stage lists one by one.
inline constexpr std::size_t MAX_LISTED_PIECES = 100'000;

// A junction asked for adds to every point: the field junction's reaction and
// far-field sums (measured over the 84-case grid of docs/model.md, uncached,
// on a loaded machine: a median 26 us, route ground up to about 80 us), or
// for the line model's junction its currents' far-field share (the dipole's
// part of it, some 15 us).
inline constexpr double FIELD_SECONDS_PER_POINT = 40e-6;
inline constexpr double FIELD_GROUND_SECONDS_PER_POINT = 80e-6;
inline constexpr double SHARE_SECONDS_PER_POINT = 20e-6;

// What the junction of ROUTE adds to one point, s.
double junction_seconds_per_point(const CaseRoute& route);

struct RunCost {
    double points = 0;  // of every stage
    double strips = 0;
    // What a junction adds to each point, shared by the threads (beyond the
    // stages' own work).
    double junction_seconds_per_point = 0;
    // The stages, one after the other; none: one stage of pieces so small
    // that the threads share it evenly.
    std::vector<RunStage> stages;
    // Estimated wall time on THREADS threads (0: every core): each stage takes
    // its work shared by the threads, or its longest piece, whichever is more.
    double seconds(unsigned threads) const;
    void add_stage(const RunStage& s);
};

// Strips of the braid of one case at coax length COAX along ROUTE: RADOHMS at
// the antenna height (CALCULATE's B3), and for a slope once more at the coax
// length (unless that is the same number of radians).
double braid_strips(double coax, double F, const CaseRoute& route = CaseRoute{});

// Strips of one case at coax length COAX along ROUTE: RADOHMS for the
// half-dipole (BT L / 2) and the braid's (braid_strips).
double case_strips(double L, double coax, double F, const CaseRoute& route = CaseRoute{});

// A sweep over FREQ and COAX (each point raised to its minimum) for BASE
// along ROUTE.
RunCost sweep_cost(const CaseData& base, const Range& freq, const Range& coax, const CaseRoute& route = CaseRoute{});

// bands: each band's samples twice (statistics, and the resonance window,
// 5 % wider each side), for BASE's coax length along ROUTE, and the
// refinement of every resonance the window holds (resonance_count): each
// band's two searches are pieces a thread does alone.
RunCost bands_cost(const CaseData& base, const std::vector<Band>& bands, const CaseRoute& route = CaseRoute{});

// advise: every coax length of COAX over every band's samples, then the
// refinement of the best local minima among the TOP listed lengths (a
// golden-section search each, one thread for each length), along ROUTE; with
// AVOID the grid once more.
RunCost advise_cost(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top,
                    const CaseRoute& route = CaseRoute{}, bool avoid = false);

// The local maxima of U3 a resonance search over [LO, HI] MHz (N samples)
// finds: about one for each half-wave resonance of the half-dipole (every
// 300 / L MHz) and of the braid (every 150 / its length), at most every
// other sample.
double resonance_count(double lo, double hi, std::size_t n, double L, double braid_m);

// Evaluations of a golden-section search over WIDTH down to TOLERANCE: the
// two first probes, one for each step.
double golden_evaluations(double width, double tolerance);

// choke: each frequency is worked out without and with the choke (two
// evaluations of the case); with --target-u3 the doubling and bisection on
// the choke's resistance take some fifty more (measured: 25 to 50 times the
// time of a sweep point, 2 times without a target).
inline constexpr double CHOKE_EVALUATIONS = 2;
// The frequencies a thread of choke takes at a time.
inline constexpr std::size_t CHOKE_CHUNK = 512;
inline constexpr double CHOKE_TARGET_EVALUATIONS = 50;

// choke over the frequencies FREQ (each raised to its minimum) at BASE's
// coax length along ROUTE, at PLACES places of the choke down the braid,
// with or without a target; its points are evaluations of the case
// (CHOKE_EVALUATIONS or CHOKE_TARGET_EVALUATIONS per frequency and place).
RunCost choke_cost(const CaseData& base, const Range& freq, bool targeting, const CaseRoute& route = CaseRoute{},
                   std::size_t places = 1);

}  // namespace coaxleak::analysis
