#pragma once
// What a run will cost, known before it starts: the number of points and the
// number of strips RADOHMS integrates for them (each point's strip count,
// which grows with the conductors' electrical lengths), and the time that
// comes to on this kind of machine.
#include <cstddef>
#include <vector>

#include "analysis/range.h"
#include "model/CaseData.h"
#include "plot/bandplan.h"

namespace coaxleak {

// Measured on the development machine (one core, RelWithDebInfo): about 1 us
// per point for everything but the strip sums, about 10 ns per strip.
inline constexpr double SECONDS_PER_POINT = 1.0e-6;
inline constexpr double SECONDS_PER_STRIP = 10e-9;

struct RunCost {
    double points = 0;
    double strips = 0;
    // Estimated wall time on THREADS threads (0: every core).
    double seconds(unsigned threads) const;
};

// Strips of one case: RADOHMS for the half-dipole (BT L / 2) and the braid (B3).
double case_strips(double L, double H, double F);

// A sweep over FREQ and COAX (each point raised to its minimum) for BASE.
RunCost sweep_cost(const CaseData& base, const Range& freq, const Range& coax);

// bands: each band's samples twice (statistics, and the resonance window,
// 5 % wider each side), for BASE's coax length.
RunCost bands_cost(const CaseData& base, const std::vector<Band>& bands);

// advise: every coax length of COAX over every band's samples (the
// refinement adds a few dozen evaluations per listed length).
RunCost advise_cost(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top);

// choke: each frequency is worked out without and with the choke (two
// evaluations of the case); with --target-u3 the doubling and bisection on
// the choke's resistance take some fifty more (measured: 25 to 50 times the
// time of a sweep point, 2 times without a target).
inline constexpr double CHOKE_EVALUATIONS = 2;
inline constexpr double CHOKE_TARGET_EVALUATIONS = 50;

// choke over the frequencies FREQ (each raised to its minimum) at BASE's
// coax length, with or without a target U3; its points are evaluations of
// the case (CHOKE_EVALUATIONS or CHOKE_TARGET_EVALUATIONS per frequency).
RunCost choke_cost(const CaseData& base, const Range& freq, bool targeting);

}  // namespace coaxleak
