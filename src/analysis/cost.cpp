// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/cost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/bands.h"
#include "analysis/parallel.h"
#include "model/model.h"

namespace coaxleak::analysis {

namespace {

// Strips of one RADOHMS call: none where the closed form answers.
double strips_of(double radians) {
    if (!(std::fabs(radians) <= RADOHMS_STRIP_SUM_LIMIT)) return 0;
    return static_cast<double>(radohms_strips(radians));
}

// Strips of a band's samples at coax length COAX along ROUTE, each sample counted.
double band_strips(const CaseData& base, double lo, double hi, double coax, const CaseRoute& route) {
    const std::size_t n = band_sample_count(lo, hi);
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += case_strips(base.L, coax, band_sample(lo, hi, i), route);
    return s;
}

}  // namespace

double RunCost::seconds(unsigned threads) const {
    const double t = static_cast<double>(worker_count(threads));
    const double cores = std::min(t, static_cast<double>(worker_count(0)));
    return (points * SECONDS_PER_POINT + strips * SECONDS_PER_STRIP) / std::max(cores, 1.0);
}

double braid_strips(double coax, double F, const CaseRoute& route) {
    const double TWO_PI = 2 * std::numbers::pi;
    // CALCULATE integrates at the antenna height; a slope's one section is
    // the coax length long, integrated again where that differs.
    const double B3 = (route_height(route, coax) * TWO_PI) / (300 / F);
    double s = strips_of(B3);
    if (route.route == BraidRoute::slope) {
        const double b = (braid_length(route_path(route, coax), route_height(route, coax)) * TWO_PI) / (300 / F);
        if (b != B3) s += strips_of(b);
    }
    return s;
}

double case_strips(double L, double coax, double F, const CaseRoute& route) {
    const double TWO_PI = 2 * std::numbers::pi;
    const double BT = TWO_PI / (300 / F);
    return strips_of((BT * L) / 2) + braid_strips(coax, F, route);
}

RunCost sweep_cost(const CaseData& base, const Range& freq, const Range& coax, const CaseRoute& route) {
    RunCost c;
    c.points = static_cast<double>(freq.count) * static_cast<double>(coax.count);
    // The half-dipole's strips depend on F alone, the braid's on F and H: a
    // sum over the grid, one row at a time (a huge grid is counted from a
    // sample of its rows, spread evenly).
    const auto f_at = [&](std::size_t j) { return std::max(freq.at(j), MIN_F); };
    double half = 0;
    for (std::size_t j = 0; j < freq.count; ++j)
        half += strips_of((2 * std::numbers::pi / (300 / f_at(j)) * base.L) / 2);
    const std::size_t rows = std::min<std::size_t>(coax.count, std::max<std::size_t>(1, 2'000'000 / (freq.count + 1)));
    // Of a long frequency range, every k-th frequency stands for k of them.
    const std::size_t stride = std::max<std::size_t>(1, freq.count / 2'000'000);
    double braid = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t i = coax.count == rows ? r : r * coax.count / rows;
        const double H = std::max(coax.at(i), MIN_H);
        for (std::size_t j = 0; j < freq.count; j += stride) {
            braid += braid_strips(H, f_at(j), route) * static_cast<double>(stride);
        }
    }
    braid *= static_cast<double>(coax.count) / static_cast<double>(rows);
    c.strips = half * static_cast<double>(coax.count) + braid;
    return c;
}

RunCost bands_cost(const CaseData& base, const std::vector<Band>& bands, const CaseRoute& route) {
    RunCost c;
    for (const Band& b : bands) {
        const double lo = b.lo * (1 - RESONANCE_MARGIN), hi = b.hi * (1 + RESONANCE_MARGIN);
        c.points += static_cast<double>(band_sample_count(b.lo, b.hi) + band_sample_count(lo, hi));
        c.strips += band_strips(base, b.lo, b.hi, base.H, route) + band_strips(base, lo, hi, base.H, route);
    }
    return c;
}

RunCost advise_cost(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top,
                    const CaseRoute& route) {
    RunCost c;
    // Every band at a few coax lengths across the range, scaled to all of them.
    const std::size_t probes = std::min<std::size_t>(coax.count, 16);
    double points = 0, strips = 0;
    for (std::size_t p = 0; p < probes; ++p) {
        const std::size_t i = probes == 1 ? 0 : p * (coax.count - 1) / (probes - 1);
        const double H = std::max(coax.at(i), MIN_H);
        for (const Band& b : bands) {
            points += static_cast<double>(band_sample_count(b.lo, b.hi));
            strips += band_strips(base, b.lo, b.hi, H, route);
        }
    }
    // The grid, plus about 40 evaluations of the refinement per listed length.
    const double evaluations = static_cast<double>(coax.count) + 40.0 * static_cast<double>(top);
    c.points = points / static_cast<double>(probes) * evaluations;
    c.strips = strips / static_cast<double>(probes) * evaluations;
    return c;
}

RunCost choke_cost(const CaseData& base, const Range& freq, bool targeting, const CaseRoute& route) {
    RunCost c = sweep_cost(base, freq, single_value(base.H), route);
    const double evaluations = targeting ? CHOKE_TARGET_EVALUATIONS : CHOKE_EVALUATIONS;
    c.points *= evaluations;
    c.strips *= evaluations;
    return c;
}

}  // namespace coaxleak::analysis
