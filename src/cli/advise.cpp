#include "cli/advise.h"

#include <algorithm>
#include <cmath>

#include "cli/format.h"

#include "cli/parallel.h"

namespace coaxleak {

double worst_over_bands(const CaseData& base, const std::vector<Band>& bands, double H,
                        std::vector<double>* per_band) {
    CaseData cd = base;
    cd.H = std::max(H, MIN_H);
    double worst = -INF;
    if (per_band != nullptr) per_band->clear();
    for (const Band& b : bands) {
        const double w = band_stats(cd, b).worst_u3;
        if (per_band != nullptr) per_band->push_back(w);
        // A figure that is not a number is the worst of all.
        if (!(w <= worst)) worst = std::isnan(worst) ? worst : w;
    }
    return worst;
}

namespace {

// A sortable key for the objective: not-a-number sorts last.
double key(double w) { return std::isnan(w) ? INF : w; }

}  // namespace

std::vector<Advice> advise(const CaseData& base, const std::vector<Band>& bands, const Range& coax,
                           std::size_t top, unsigned threads) {
    const std::size_t n = coax.count;
    std::vector<double> h(n), w(n);
    for (std::size_t i = 0; i < n; ++i) h[i] = std::max(coax.at(i), MIN_H);
    parallel_tasks(n, threads, [&](std::size_t i) { w[i] = key(worst_over_bands(base, bands, h[i], nullptr)); });

    // Local minima of the grid, an end point included when it is lower than
    // its one neighbour. A flat run counts once, at its first point.
    std::vector<std::size_t> minima;
    for (std::size_t i = 0; i < n; ++i) {
        const bool left_ok = i == 0 || w[i] < w[i - 1];
        const bool right_ok = i + 1 == n || w[i] <= w[i + 1];
        if (left_ok && right_ok) minima.push_back(i);
    }
    std::sort(minima.begin(), minima.end(), [&](std::size_t a, std::size_t b) { return w[a] < w[b]; });
    if (minima.size() > top) minima.resize(top);
    const std::size_t refined = minima.size();
    // Too few minima (a worst U3 that only rises or falls): fill up with the
    // best remaining grid points that are not next to one already chosen.
    if (minima.size() < top) {
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return w[a] < w[b]; });
        for (const std::size_t i : order) {
            if (minima.size() >= top) break;
            const bool near = std::any_of(minima.begin(), minima.end(), [&](std::size_t m) {
                return (i > m ? i - m : m - i) <= 1;
            });
            if (!near) minima.push_back(i);
        }
    }

    std::vector<Advice> out(minima.size());
    parallel_tasks(minima.size(), threads, [&](std::size_t k) {
        const std::size_t i = minima[k];
        double best_h = h[i], best_w = w[i];
        if (n > 1 && k < refined) {
            // Golden-section search on [h[i-1], h[i+1]] (clipped to the range).
            double a = h[i == 0 ? 0 : i - 1], b = h[i + 1 == n ? i : i + 1];
            if (a > b) std::swap(a, b);
            const double g = (std::sqrt(5.0) - 1) / 2;
            double x1 = b - g * (b - a), x2 = a + g * (b - a);
            double f1 = key(worst_over_bands(base, bands, x1, nullptr));
            double f2 = key(worst_over_bands(base, bands, x2, nullptr));
            while (b - a > 1e-4) {  // 0.1 mm
                if (f1 < f2) {
                    b = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = b - g * (b - a);
                    f1 = key(worst_over_bands(base, bands, x1, nullptr));
                } else {
                    a = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = a + g * (b - a);
                    f2 = key(worst_over_bands(base, bands, x2, nullptr));
                }
            }
            if (f1 < best_w) {
                best_h = x1;
                best_w = f1;
            }
            if (f2 < best_w) {
                best_h = x2;
                best_w = f2;
            }
        }
        Advice& a = out[k];
        a.coax_m = best_h;
        a.worst_u3 = worst_over_bands(base, bands, best_h, &a.band_worst);
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const Advice& x, const Advice& y) { return key(x.worst_u3) < key(y.worst_u3); });
    return out;
}

}  // namespace coaxleak
