// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The amateur bands from 160 m to 6 m, and what the braid does in each.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/route.h"
#include "model/CaseData.h"
#include "analysis/bandplan.h"

namespace coaxleak::analysis {

// The bands named in NAMES ("40" or "40m"; "all" for every band), in the
// order first named, each once however often it is named, with the edges of
// IARU region REGION (1, 2 or 3).
struct BandChoice {
    std::vector<Band> bands;
    std::string unknown;  // the first name that is no band; empty when all are known
};
BandChoice select_bands(const std::vector<std::string>& names, int region);

// Frequencies at which a band is sampled: every 1 kHz or 200 points over
// [lo, hi], whichever is finer; the i-th is lo + i*step.
std::size_t band_sample_count(double lo, double hi);
double band_sample(double lo, double hi, std::size_t i);

struct BandStats {
    double worst_u3 = 0;       // largest U3 over the samples, %
    double worst_f = 0;        // where it occurs, MHz
    double mean_u3 = 0;        // mean U3 over the samples, %
    double worst_i3 = 0;       // largest braid current I3 over the samples, A per 1 A source current
    double worst_i3_f = 0;     // where it occurs, MHz
    double max_rin1 = 0;       // largest half-dipole input resistance over the samples, ohms
    double worst_i3max = 0;    // largest braid current anywhere along the braid, A per 1 A source current
    double worst_i3max_f = 0;  // where it occurs, MHz
};

// U3, I3 and I3MAX over the band's samples for the inputs of BASE (its F is
// ignored; its H the coax length along ROUTE).
//
// TICK, when given, is called every 64 samples with the number done since
// the last call; once it returns false the rest is skipped and the figures
// are incomplete (the caller drops them). band_resonances takes it alike.
using SampleTick = std::function<bool(std::size_t)>;
BandStats band_stats(const CaseData& base, const Band& band, const CaseRoute& route = CaseRoute{},
                     const SampleTick& tick = {});

// The widest reach of a braid resonance search around a band: 5 % below its
// lower edge to 5 % above its upper edge.
inline constexpr double RESONANCE_MARGIN = 0.05;

struct Resonance {
    double f;      // MHz, refined
    double u3;     // U3 at f, %
    bool in_band;  // inside the band's edges (else within the 5 % margin)
};

// Every local maximum of U3 over frequency in [lo (1 - 5 %), hi (1 + 5 %)]
// for the inputs of BASE, found on the band sampling and refined by
// golden-section search between the neighbouring samples.
std::vector<Resonance> band_resonances(const CaseData& base, const Band& band, const CaseRoute& route = CaseRoute{},
                                       const SampleTick& tick = {});

// One band's figures: its stats and the braid resonances near it.
struct BandReport {
    Band band;
    BandStats stats;
    std::vector<Resonance> res;
};

// The figures of every band of BANDS, band_stats and band_resonances of each
// a task of its own on THREADS threads (0: every core). TICK as for
// band_stats; once it returns false the tasks not begun are skipped.
std::vector<BandReport> bands_report(const CaseData& base, const std::vector<Band>& bands, const CaseRoute& route,
                                     unsigned threads, const SampleTick& tick);

// The case of BASE's inputs at frequency F (MHz; raised to the minimum), calculated.
CaseData case_at(const CaseData& base, double f, const CaseRoute& route = CaseRoute{});

// Where the half-dipole's input resistance exceeds this, the feed is of high
// impedance: the shares of the radiated power are only qualitative there.
inline constexpr double HIGH_IMPEDANCE_OHMS = 1000;

}  // namespace coaxleak::analysis
