#pragma once
// Choosing coax lengths that keep the braid quiet over a set of bands.
#include <cstddef>
#include <vector>

#include "cli/bands.h"
#include "cli/options.h"
#include "model/CaseData.h"

namespace coaxleak {

struct Advice {
    double coax_m = 0;                // coax length (= antenna height), m
    double worst_u3 = 0;              // worst U3 over all the bands, %
    std::vector<double> band_worst;   // worst U3 in each band, in the bands' order
};

// Worst U3 over BANDS (each sampled as by band_stats) with the coax length set
// to H (raised to its minimum); the worst per band goes to PER_BAND when not null.
double worst_over_bands(const CaseData& base, const std::vector<Band>& bands, double H,
                        std::vector<double>* per_band);

// The TOP coax lengths in COAX whose worst U3 over BANDS is smallest: every
// grid point is evaluated, each local minimum of the grid is refined by
// golden-section search within one step either side, and the refined minima
// are returned best first. When the grid has fewer than TOP minima, the best
// other grid points (none next to one already listed) fill the list, unrefined.
std::vector<Advice> advise(const CaseData& base, const std::vector<Band>& bands, const Range& coax,
                           std::size_t top, unsigned threads);

}  // namespace coaxleak
