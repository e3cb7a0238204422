// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/cost.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/bands.h"
#include "analysis/parallel.h"
#include "analysis/sweep.h"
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

RunStage stage_of(const Work& all, const Work& longest) {
    RunStage s;
    s.all = all;
    s.longest = longest;
    return s;
}

}  // namespace

double RunCost::seconds(unsigned threads) const {
    const double t = static_cast<double>(worker_count(threads));
    const double cores = std::max(std::min(t, static_cast<double>(worker_count(0))), 1.0);
    const double junction = (points * junction_seconds_per_point) / cores;
    if (stages.empty()) return Work{points, strips}.seconds() / cores + junction;
    double s = junction;
    for (const RunStage& st : stages) {
        double stage = std::max(st.all.seconds() / cores, st.longest.seconds());
        // Few pieces of about the same size: whole rounds of them.
        if (st.pieces > 0) stage = std::max(stage, st.all.seconds() * std::ceil(st.pieces / cores) / st.pieces);
        // Pieces known one by one, taken in order by whichever thread is
        // free first.
        if (!st.piece_list.empty()) {
            std::vector<double> free_at(static_cast<std::size_t>(cores), 0.0);
            for (const Work& w : st.piece_list) {
                const auto first = std::min_element(free_at.begin(), free_at.end());
                *first += w.seconds();
            }
            stage = std::max(stage, *std::max_element(free_at.begin(), free_at.end()));
        }
        s += stage;
    }
    return s;
}

double junction_seconds_per_point(const CaseRoute& route) {
    if (!route.junction_given) return 0;
    if (route.junction == Junction::line) return SHARE_SECONDS_PER_POINT;
    return route.route == BraidRoute::ground ? FIELD_GROUND_SECONDS_PER_POINT : FIELD_SECONDS_PER_POINT;
}

void RunCost::add_stage(const RunStage& s) {
    stages.push_back(s);
    points += s.all.points;
    strips += s.all.strips;
}

double resonance_count(double lo, double hi, std::size_t n, double L, double braid_m) {
    const double span = std::max(hi - lo, 0.0);
    const double periods = span * (L / 300 + braid_m / 150);
    const double at_most = n >= 3 ? static_cast<double>((n - 1) / 2) : 0;
    return std::min(std::ceil(periods) + 1, at_most);
}

double golden_evaluations(double width, double tolerance) {
    if (!(width > tolerance) || !(tolerance > 0)) return 2;
    const double ratio = (1 + std::sqrt(5.0)) / 2;
    return 2 + std::ceil(std::log(width / tolerance) / std::log(ratio));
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
    const double points = static_cast<double>(freq.count) * static_cast<double>(coax.count);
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
    double dearest = 0;  // the strips of the dearest point seen
    // Where every point is counted, in the sweep's own order, the chunks
    // are known one by one.
    const bool every_point = rows == coax.count && stride == 1;
    std::vector<Work> chunks;
    std::size_t at = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t i = coax.count == rows ? r : r * coax.count / rows;
        const double H = std::max(coax.at(i), MIN_H);
        for (std::size_t j = 0; j < freq.count; j += stride) {
            const double b = braid_strips(H, f_at(j), route);
            const double point = b + strips_of((2 * std::numbers::pi / (300 / f_at(j)) * base.L) / 2);
            braid += b * static_cast<double>(stride);
            dearest = std::max(dearest, point);
            if (every_point) {
                if (at++ % SWEEP_CHUNK_POINTS == 0) chunks.emplace_back();
                chunks.back().points += 1;
                chunks.back().strips += point;
            }
        }
    }
    braid *= static_cast<double>(coax.count) / static_cast<double>(rows);
    // The points go to the threads a chunk at a time, in order: no chunk
    // costs more than as many of the dearest point.
    RunStage stage;
    stage.all = Work{points, half * static_cast<double>(coax.count) + braid};
    const double chunk = std::min(points, static_cast<double>(SWEEP_CHUNK_POINTS));
    stage.longest = Work{chunk, std::min(stage.all.strips, chunk * dearest)};
    stage.pieces = std::ceil(points / static_cast<double>(SWEEP_CHUNK_POINTS));
    if (chunks.size() <= MAX_LISTED_PIECES) stage.piece_list = std::move(chunks);
    RunCost c;
    c.junction_seconds_per_point = junction_seconds_per_point(route);
    c.add_stage(stage);
    return c;
}

RunCost bands_cost(const CaseData& base, const std::vector<Band>& bands, const CaseRoute& route) {
    RunStage stage;
    const double braid_m = braid_length(route_path(route, base.H), route_height(route, base.H));
    for (const Band& b : bands) {
        const double lo = b.lo * (1 - RESONANCE_MARGIN), hi = b.hi * (1 + RESONANCE_MARGIN);
        const std::size_t n_band = band_sample_count(b.lo, b.hi), n_window = band_sample_count(lo, hi);
        const Work stats{static_cast<double>(n_band), band_strips(base, b.lo, b.hi, base.H, route)};
        // The window's samples, then each maximum refined between its two
        // neighbours down to a millionth of a millionth of the frequency
        // (band_resonances), each step a case at about the window's mean cost.
        const double window_strips = band_strips(base, lo, hi, base.H, route);
        const double step = (hi - lo) / static_cast<double>(n_window - 1);
        const double refined = resonance_count(lo, hi, n_window, base.L, braid_m) *
                               std::min(golden_evaluations(2 * step, 1e-12 * hi), 62.0);
        const Work search{static_cast<double>(n_window) + refined,
                          window_strips * (1 + refined / static_cast<double>(n_window))};
        for (const Work& w : {stats, search}) {
            stage.all.points += w.points;
            stage.all.strips += w.strips;
            if (w.seconds() > stage.longest.seconds()) stage.longest = w;
        }
    }
    RunCost c;
    c.junction_seconds_per_point = junction_seconds_per_point(route);
    c.add_stage(stage);
    return c;
}

RunCost advise_cost(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top,
                    const CaseRoute& route, bool avoid) {
    // One coax length over every band, from a few lengths across the range.
    const std::size_t probes = std::min<std::size_t>(coax.count, 16);
    Work one;
    for (std::size_t p = 0; p < probes; ++p) {
        const std::size_t i = probes == 1 ? 0 : p * (coax.count - 1) / (probes - 1);
        const double H = std::max(coax.at(i), MIN_H);
        for (const Band& b : bands) {
            one.points += static_cast<double>(band_sample_count(b.lo, b.hi));
            one.strips += band_strips(base, b.lo, b.hi, H, route);
        }
    }
    one.points /= static_cast<double>(probes);
    one.strips /= static_cast<double>(probes);
    const auto times = [](const Work& w, double k) { return Work{w.points * k, w.strips * k}; };
    const double n = static_cast<double>(coax.count);
    const RunStage grid = stage_of(times(one, n), one);
    // Each local minimum of the grid among the listed lengths: a search over
    // its two neighbours' span to 0.1 mm, then its figures once more; the
    // other listed lengths only the figures (advise). The worst over the
    // bands has about one minimum for each half wave of the braid at the
    // highest band's top edge, at most every other grid point.
    const double listed = std::min(static_cast<double>(top), n);
    double f_top = MIN_F;
    for (const Band& b : bands) f_top = std::max(f_top, b.hi);
    const double span = std::fabs(coax.highest() - coax.lowest());
    const double minima = std::min({listed, std::max(1.0, std::ceil(span * f_top / 150)), std::ceil(n / 2)});
    const double step = coax.count > 1 ? std::fabs(coax.at(1) - coax.at(0)) : 0;
    const double search = coax.count > 1 ? golden_evaluations(2 * step, 1e-4) + 1 : 1;
    RunCost c;
    c.junction_seconds_per_point = junction_seconds_per_point(route);
    c.add_stage(grid);
    c.add_stage(stage_of(times(one, minima * search + (listed - minima)), times(one, search)));
    if (avoid) c.add_stage(grid);
    return c;
}

RunCost choke_cost(const CaseData& base, const Range& freq, bool targeting, const CaseRoute& route,
                   std::size_t places) {
    const RunCost per = sweep_cost(base, freq, single_value(base.H), route);
    const double evaluations = (targeting ? CHOKE_TARGET_EVALUATIONS : CHOKE_EVALUATIONS) * static_cast<double>(places);
    const Work all{per.points * evaluations, per.strips * evaluations};
    // The rows (frequencies, each at every place) go to the threads
    // CHOKE_CHUNK at a time.
    const double rows = static_cast<double>(freq.count) * static_cast<double>(places);
    const double share = std::min(1.0, static_cast<double>(CHOKE_CHUNK) / rows);
    RunCost c;
    c.junction_seconds_per_point = junction_seconds_per_point(route);
    c.add_stage(stage_of(all, Work{all.points * share, all.strips * share}));
    return c;
}

}  // namespace coaxleak::analysis
