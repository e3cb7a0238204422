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

}  // namespace coaxleak
