// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/bands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "analysis/parallel.h"
#include "model/search.h"
#include "model/model.h"

namespace coaxleak::analysis {

namespace {

// Turns band names into band edges, samples each band in frequency, and condenses the calculated
// cases into worst figures and braid resonances. Statistics and resonance search share one
// sampling rule, so both look at evenly spaced points that include the two edges. Each sample runs
// the routed calculation on its own copy of the base case, which leaves the base unchanged and
// lets bands_report spread the work over threads.
constexpr double SAMPLE_STEP_MHZ = 0.001;
constexpr std::size_t MIN_SAMPLES = 200;
constexpr double NEG_INF = -std::numeric_limits<double>::infinity();

}  // namespace

BandChoice select_bands(const std::vector<std::string>& names, int region) {
    const std::vector<Band> table = amateur_bands(region);
    BandChoice out;
    // Both single names and "all" pass through here, so {"40", "all"} gives 40 first and then the
    // other bands in table order, without a second 40.
    const auto add = [&](const Band& b) {
        const bool listed = std::any_of(out.bands.begin(), out.bands.end(),
                                        [&](const Band& x) { return std::string_view(x.name) == b.name; });
        if (!listed) out.bands.push_back(b);
    };
    for (const std::string& raw : names) {
        if (raw == "all") {
            for (const Band& b : table) add(b);
            continue;
        }
        std::string n = raw;
        if (!n.empty() && (n.back() == 'm' || n.back() == 'M')) n.pop_back();
        const auto it = std::find_if(table.begin(), table.end(), [&](const Band& b) { return n == b.name; });
        if (it == table.end()) {
            // Only the first unknown name is kept, as the user spelled it; the names after it are
            // still looked up.
            if (out.unknown.empty()) out.unknown = raw;
            continue;
        }
        add(*it);
    }
    return out;
}

// 7.0 to 7.2 MHz gives 200 intervals and so 201 samples; 5.3515 to 5.3665 MHz needs only 16, so
// the minimum of 200 applies. A negative span is raised to zero before the cast, which is
// undefined for negative values.
std::size_t band_sample_count(double lo, double hi) {
    // Intervals no wider than the step (a hair of rounding in the span aside).
    const double intervals = std::ceil((hi - lo) / SAMPLE_STEP_MHZ - 1e-6);
    return std::max(MIN_SAMPLES, static_cast<std::size_t>(std::max(intervals, 0.0)) + 1);
}

double band_sample(double lo, double hi, std::size_t i) {
    const std::size_t n = band_sample_count(lo, hi);
    const double step = (hi - lo) / static_cast<double>(n - 1);
    // The last sample is HI itself, so rounding in i * step can't miss or overshoot the edge.
    return i + 1 == n ? hi : lo + static_cast<double>(i) * step;
}

CaseData case_at(const CaseData& base, double f, const CaseRoute& route) {
    CaseData cd = base;
    cd.F = std::max(f, MIN_F);
    return route_case(cd, route).cd;  // the default route: CALCULATE's figures, bit for bit
}

BandStats band_stats(const CaseData& base, const Band& band, const CaseRoute& route, const SampleTick& tick) {
    BandStats st;
    st.worst_u3 = NEG_INF;
    st.worst_i3 = NEG_INF;
    st.worst_i3max = NEG_INF;
    st.max_rin1 = NEG_INF;
    const std::size_t n = band_sample_count(band.lo, band.hi);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // With 201 samples this calls at i = 63, 127 and 191; the remainder after the last full
        // block is not reported.
        if (tick && i % 64 == 63 && !tick(64)) break;
        const double f = band_sample(band.lo, band.hi, i);
        CaseData in = base;
        in.F = std::max(f, MIN_F);
        const RoutedCase rc = route_case(in, route);
        const CaseData& cd = rc.cd;
        const double u = cd.U3;
        sum += u;
        // A sample that is not a number counts as the worst.
        if (u > st.worst_u3 || (std::isnan(u) && !std::isnan(st.worst_u3))) {
            st.worst_u3 = u;
            st.worst_f = f;
        }
        // Once the worst is NaN neither test can pass again, so the first NaN and its frequency
        // stay.
        if (cd.I3 > st.worst_i3 || (std::isnan(cd.I3) && !std::isnan(st.worst_i3))) {
            st.worst_i3 = cd.I3;
            st.worst_i3_f = f;
        }
        // Unlike the figures above, a NaN here fails the comparison and is passed over.
        if (cd.RIN1 > st.max_rin1) st.max_rin1 = cd.RIN1;
        const double m = rc.braid.I3MAX;
        if (m > st.worst_i3max || (std::isnan(m) && !std::isnan(st.worst_i3max))) {
            st.worst_i3max = m;
            st.worst_i3max_f = f;
        }
    }
    st.mean_u3 = sum / static_cast<double>(n);
    return st;
}

std::vector<Resonance> band_resonances(const CaseData& base, const Band& band, const CaseRoute& route,
                                       const SampleTick& tick) {
    const double lo = band.lo * (1 - RESONANCE_MARGIN);
    const double hi = band.hi * (1 + RESONANCE_MARGIN);
    const std::size_t n = band_sample_count(lo, hi);
    std::vector<double> f(n), u(n);
    const auto u3_at = [&](double x) { return case_at(base, x, route).U3; };
    for (std::size_t i = 0; i < n; ++i) {
        if (tick && i % 64 == 63 && !tick(64)) return {};
        f[i] = band_sample(lo, hi, i);
        u[i] = u3_at(f[i]);
    }
    std::vector<Resonance> out;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Strict on the left only, so a flat top of two equal samples counts once, at its first
        // point. The end samples have one neighbour and are never candidates.
        if (!(u[i] > u[i - 1] && u[i] >= u[i + 1])) continue;
        // The maximum in [f[i-1], f[i+1]].
        const GoldenProbes g = golden_section(f[i - 1], f[i + 1], u3_at, true, 0, 1e-12, 60);
        double best_f = f[i], best_u = u[i];
        // A probe replaces the grid sample only when strictly higher, so refining never lowers the
        // reported peak.
        if (g.f1 > best_u) {
            best_f = g.x1;
            best_u = g.f1;
        }
        if (g.f2 > best_u) {
            best_f = g.x2;
            best_u = g.f2;
        }
        out.push_back({best_f, best_u, best_f >= band.lo && best_f <= band.hi});
    }
    return out;
}

std::vector<BandReport> bands_report(const CaseData& base, const std::vector<Band>& bands, const CaseRoute& route,
                                     unsigned threads, const SampleTick& tick) {
    std::vector<BandReport> rows(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) rows[i].band = bands[i];
    // Tasks 2k and 2k + 1 serve band k: task 6 does the statistics of band 3, task 7 its
    // resonances. They write different members of a row allocated beforehand, so no lock is
    // needed.
    parallel_tasks(bands.size() * 2, threads, [&](std::size_t t) {
        // A count of 0 asks whether to go on without adding to the progress.
        if (tick && !tick(0)) return;
        BandReport& r = rows[t / 2];
        if (t % 2 == 0) {
            r.stats = band_stats(base, r.band, route, tick);
        } else {
            r.res = band_resonances(base, r.band, route, tick);
        }
    });
    return rows;
}

}  // namespace coaxleak::analysis
