/*
 * Samples the braid share U3 across amateur bands by running the model again at each frequency.
 * band_sample_count and band_sample define one frequency grid, which band_stats reduces to a worst
 * and a mean value and band_resonances searches for local peaks. select_bands turns names from the
 * command line into table entries. The base case is copied for each evaluation and never changed.
 */
#include "cli/bands.h"

#include <algorithm>
#include <cmath>

#include "cli/format.h"

#include "cli/options.h"
#include "model/model.h"

namespace coaxleak {

namespace {

constexpr double SAMPLE_STEP_MHZ = 0.001;
// 200 samples are 199 intervals, so a band narrower than 0.199 MHz is sampled more finely than the
// 1 kHz step.
constexpr std::size_t MIN_SAMPLES = 200;

}  // namespace

std::vector<Band> band_table(int region) {
    if (region < 1 || region > 3) {
        throw CliError{"--region: " + std::to_string(region) + " is not an IARU region (1, 2 or 3)"};
    }
    return amateur_bands(region);
}

std::vector<Band> select_bands(const std::vector<std::string>& names, int region) {
    const std::vector<Band> table = band_table(region);
    std::vector<Band> out;
    // The order and repeats of the request are kept: "40,40m" gives the same band twice, and "all"
    // appends the whole table.
    for (const std::string& raw : names) {
        if (raw == "all") {
            out.insert(out.end(), table.begin(), table.end());
            continue;
        }
        std::string n = raw;
        if (!n.empty() && (n.back() == 'm' || n.back() == 'M')) n.pop_back();
        const auto it = std::find_if(table.begin(), table.end(), [&](const Band& b) { return n == b.name; });
        if (it == table.end()) {
            throw CliError{"--bands: unknown band '" + raw + "' (known: 160 80 60 40 30 20 17 15 12 10 6, all)"};
        }
        out.push_back(*it);
    }
    if (out.empty()) throw CliError{"--bands: no band given"};
    return out;
}

std::size_t band_sample_count(double lo, double hi) {
    // Intervals no wider than the step (a hair of rounding in the span aside).
    const double intervals = std::ceil((hi - lo) / SAMPLE_STEP_MHZ - 1e-6);
    // From 14.0 to 14.35 there are 350 intervals and 351 samples; from 10.1 to 10.15 the 51
    // samples are raised to 200. A negative span counts as zero intervals.
    return std::max(MIN_SAMPLES, static_cast<std::size_t>(std::max(intervals, 0.0)) + 1);
}

double band_sample(double lo, double hi, std::size_t i) {
    const std::size_t n = band_sample_count(lo, hi);
    const double step = (hi - lo) / static_cast<double>(n - 1);
    // The last sample is HI itself, since lo + i * step could round to just beside it.
    return i + 1 == n ? hi : lo + static_cast<double>(i) * step;
}

double u3_at(const CaseData& base, double f) {
    CaseData cd = base;
    cd.F = std::max(f, MIN_F);
    CALCULATE(cd);
    return cd.U3;
}

BandStats band_stats(const CaseData& base, const Band& band) {
    BandStats st;
    st.worst_u3 = -INF;
    const std::size_t n = band_sample_count(band.lo, band.hi);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double f = band_sample(band.lo, band.hi, i);
        const double u = u3_at(base, f);
        sum += u;
        // A sample that is not a number counts as the worst.
        if (u > st.worst_u3 || (std::isnan(u) && !std::isnan(st.worst_u3))) {
            // Once a NaN is stored no later sample replaces it, so worst_f is the frequency of the
            // first NaN. The sum, and so the mean, is then NaN as well.
            st.worst_u3 = u;
            st.worst_f = f;
        }
    }
    st.mean_u3 = sum / static_cast<double>(n);
    return st;
}

std::vector<Resonance> band_resonances(const CaseData& base, const Band& band) {
    const double lo = band.lo * (1 - RESONANCE_MARGIN);
    const double hi = band.hi * (1 + RESONANCE_MARGIN);
    const std::size_t n = band_sample_count(lo, hi);
    std::vector<double> f(n), u(n);
    for (std::size_t i = 0; i < n; ++i) {
        f[i] = band_sample(lo, hi, i);
        u[i] = u3_at(base, f[i]);
    }
    std::vector<Resonance> out;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Strict on the left and not on the right, so a flat top counts once: in 1, 3, 3, 2 the
        // first 3 passes and the second does not. A NaN neighbour fails the test. The two end
        // samples lack a neighbour and are not tried.
        if (!(u[i] > u[i - 1] && u[i] >= u[i + 1])) continue;
        // Golden-section search for the maximum in [f[i-1], f[i+1]].
        const double g = (std::sqrt(5.0) - 1) / 2;
        double a = f[i - 1], b = f[i + 1];
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double u1 = u3_at(base, x1), u2 = u3_at(base, x2);
        for (int it = 0; it < 60 && (b - a) > 1e-12 * b; ++it) {
            // The golden ratio lets one probe serve again, so each turn costs one model run. On
            // [0, 1] the probes are 0.382 and 0.618; if the right one is higher, the interval
            // becomes [0.382, 1] and 0.618 is its new left probe.
            if (u1 < u2) {
                a = x1;
                x1 = x2;
                u1 = u2;
                x2 = a + g * (b - a);
                u2 = u3_at(base, x2);
            } else {
                b = x2;
                x2 = x1;
                u2 = u1;
                x1 = b - g * (b - a);
                u1 = u3_at(base, x1);
            }
        }
        // Starts from the grid sample, so the refined peak is never lower than the sample that
        // revealed it.
        double best_f = f[i], best_u = u[i];
        if (u1 > best_u) {
            best_f = x1;
            best_u = u1;
        }
        if (u2 > best_u) {
            best_f = x2;
            best_u = u2;
        }
        out.push_back({best_f, best_u, best_f >= band.lo && best_f <= band.hi});
    }
    return out;
}

}  // namespace coaxleak
