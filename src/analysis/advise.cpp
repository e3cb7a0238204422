// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/advise.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "analysis/parallel.h"
#include "model/search.h"

namespace coaxleak::analysis {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// The larger of WORST and V, where a figure that is not a number is the
// worst of all.
double worse(double worst, double v) {
    // The negated test is also true when either side is not a number, and the inner choice then
    // keeps that one. So worse(3, NaN) gives NaN, and worse(NaN, 7) stays NaN whatever follows.
    if (!(v <= worst)) return std::isnan(worst) ? worst : v;
    return worst;
}

// A sortable key: not-a-number sorts last.
double sortable(double w) { return std::isnan(w) ? INF : w; }

}  // namespace

BandsWorst worst_over_bands(const CaseData& base, const std::vector<Band>& bands, double H, const CaseRoute& route) {
    CaseData cd = base;
    cd.H = std::max(H, MIN_H);
    BandsWorst w;
    // Starting at minus infinity lets the first band replace the value whatever its figure. With
    // no bands the worst figures stay there.
    w.worst_u3 = -INF;
    w.worst_i3 = -INF;
    w.worst_i3max = -INF;
    w.band_i3max.reserve(bands.size());
    w.band_u3.reserve(bands.size());
    w.band_i3.reserve(bands.size());
    for (const Band& b : bands) {
        const BandStats st = band_stats(cd, b, route);
        w.band_i3max.push_back(st.worst_i3max);
        w.worst_i3max = worse(w.worst_i3max, st.worst_i3max);
        w.band_u3.push_back(st.worst_u3);
        w.band_i3.push_back(st.worst_i3);
        w.worst_u3 = worse(w.worst_u3, st.worst_u3);
        w.worst_i3 = worse(w.worst_i3, st.worst_i3);
        w.high_impedance = w.high_impedance || st.max_rin1 > HIGH_IMPEDANCE_OHMS;
    }
    return w;
}

double advise_key(const BandsWorst& w, AdviseBy by) {
    // Both choices come out in percent: a worst I3 of 0.05 A per 1 A gives 5. Mapping not-a-number
    // to infinity also keeps the sorts valid, since they need keys that compare consistently.
    return sortable(by == AdviseBy::U3 ? w.worst_u3 : w.worst_i3 * 100);
}

std::vector<Advice> advise(const CaseData& base, const std::vector<Band>& bands, const Range& coax, std::size_t top,
                           unsigned threads, AdviseBy by, const CaseRoute& route, const AdviseTick& tick,
                           double fold_m) {
    const std::size_t n = coax.count;
    std::vector<double> h(n), w(n);
    for (std::size_t i = 0; i < n; ++i) h[i] = std::max(coax.at(i), MIN_H);
    const auto key_at = [&](double x) { return advise_key(worst_over_bands(base, bands, x, route), by); };
    std::atomic<bool> going{true};
    parallel_tasks(n, threads, [&](std::size_t i) {
        if (!going.load(std::memory_order_relaxed)) return;
        w[i] = key_at(h[i]);
        if (tick && !tick()) going = false;
    });
    if (!going) return {};

    // Local minima of the grid, an end point included when it is lower than
    // its one neighbour. A flat run counts once, at its first point.
    std::vector<std::size_t> minima;
    for (std::size_t i = 0; i < n; ++i) {
        const bool left_ok = i == 0 || w[i] < w[i - 1];
        const bool right_ok = i + 1 == n || w[i] <= w[i + 1];
        if (left_ok && right_ok) minima.push_back(i);
    }
    std::stable_sort(minima.begin(), minima.end(), [&](std::size_t a, std::size_t b) { return w[a] < w[b]; });
    // Best first, each within FOLD_M of one already taken folded into it.
    const auto folded = [&](std::size_t i, const std::vector<std::size_t>& taken) {
        return std::any_of(taken.begin(), taken.end(), [&](std::size_t m) { return std::fabs(h[i] - h[m]) <= fold_m; });
    };
    {
        std::vector<std::size_t> distinct;
        for (const std::size_t i : minima) {
            if (distinct.size() < top && !folded(i, distinct)) distinct.push_back(i);
        }
        minima = std::move(distinct);
    }

    std::vector<Advice> out(minima.size());
    parallel_tasks(minima.size(), threads, [&](std::size_t k) {
        const std::size_t i = minima[k];
        double best_h = h[i], best_w = w[i];
        if (n > 1) {
            // The minimum on [h[i-1], h[i+1]] (clipped to the range), to 0.1 mm.
            double a = h[i == 0 ? 0 : i - 1], b = h[i + 1 == n ? i : i + 1];
            if (a > b) std::swap(a, b);
            const GoldenProbes g = golden_section(a, b, key_at, false, 1e-4, 0, std::numeric_limits<int>::max());
            if (g.f1 < best_w) {
                best_h = g.x1;
                best_w = g.f1;
            }
            if (g.f2 < best_w) {
                best_h = g.x2;
                best_w = g.f2;
            }
        }
        out[k].coax_m = best_h;
        // An end of the range still at the end after refining: the figure
        // falls on towards it, and may fall further beyond the range.
        out[k].range_end = n > 1 && (i == 0 || i + 1 == n) && best_h == h[i];
        out[k].worst = worst_over_bands(base, bands, best_h, route);
    });
    std::stable_sort(out.begin(), out.end(), [by](const Advice& x, const Advice& y) {
        return advise_key(x.worst, by) < advise_key(y.worst, by);
    });
    return out;
}

namespace {

// Where figures exceed LIMIT_PCT along the grid H: the maximal runs of
// neighbouring points over it ("not a number" counts as over).
std::vector<AvoidInterval> runs_over(const std::vector<double>& h, const std::vector<double>& over, double limit_pct) {
    std::vector<AvoidInterval> out;
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (!(over[i] <= limit_pct)) {
            if (out.empty() || i == 0 || over[i - 1] <= limit_pct) {
                out.push_back({h[i], h[i], over[i]});
            } else {
                out.back().to = h[i];
                out.back().worst = worse(out.back().worst, over[i]);
            }
        }
    }
    return out;
}

}  // namespace

AvoidReport avoid_report(const CaseData& base, const std::vector<Band>& bands, const Range& coax, double limit_pct,
                         unsigned threads, AdviseBy by, const CaseRoute& route, const AdviseTick& tick) {
    const std::size_t n = coax.count, nb = bands.size();
    std::vector<double> h(n), over(n);
    std::vector<std::vector<double>> band_over(nb, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i) h[i] = std::max(coax.at(i), MIN_H);
    // Each point's per-band figures, and the largest of them.
    std::atomic<bool> going{true};
    parallel_tasks(n, threads, [&](std::size_t i) {
        if (!going.load(std::memory_order_relaxed)) return;
        const BandsWorst w = worst_over_bands(base, bands, h[i], route);
        if (tick && !tick()) going = false;
        const std::vector<double>& per_band = by == AdviseBy::U3 ? w.band_u3 : w.band_i3;
        double worst = -INF;
        for (std::size_t b = 0; b < nb; ++b) {
            const double v = by == AdviseBy::U3 ? per_band[b] : per_band[b] * 100;
            band_over[b][i] = v;
            worst = worse(worst, v);
        }
        over[i] = worst;
    });
    AvoidReport rep;
    if (!going) return rep;
    rep.any = runs_over(h, over, limit_pct);
    for (std::size_t b = 0; b < nb; ++b) {
        BandAvoid a;
        a.runs = runs_over(h, band_over[b], limit_pct);
        a.everywhere =
            n > 0 && std::none_of(band_over[b].begin(), band_over[b].end(), [&](double v) { return v <= limit_pct; });
        a.worst = -INF;
        for (const double v : band_over[b]) a.worst = worse(a.worst, v);
        rep.bands.push_back(std::move(a));
    }
    return rep;
}

std::vector<AvoidInterval> avoid_intervals(const CaseData& base, const std::vector<Band>& bands, const Range& coax,
                                           double limit_pct, unsigned threads, AdviseBy by, const CaseRoute& route,
                                           const AdviseTick& tick) {
    return avoid_report(base, bands, coax, limit_pct, threads, by, route, tick).any;
}

}  // namespace coaxleak::analysis
