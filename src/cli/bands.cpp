#include "cli/bands.h"

#include <algorithm>
#include <cmath>

#include "cli/format.h"

#include "cli/options.h"
#include "model/model.h"

namespace coaxleak {

namespace {

// Band edges in MHz, as commonly published for the three IARU regions. Only
// 160 m, 80 m, 40 m and 6 m differ by region:
//   160 m  region 1 starts at 1.810, regions 2 and 3 at 1.800;
//    80 m  ends at 3.800 in region 1, 4.000 in region 2, 3.900 in region 3;
//    40 m  ends at 7.200 in regions 1 and 3, 7.300 in region 2;
//     6 m  ends at 52.000 in region 1 (where allocated), 54.000 in regions 2 and 3.
// 60 m is the 5.3515-5.3665 MHz allocation shared by all regions; national
// channels elsewhere in 5.25-5.45 MHz are not covered.
struct BandRow {
    const char* name;
    double lo[3];
    double hi[3];
};
constexpr BandRow BANDS[] = {
    {"160", {1.810, 1.800, 1.800}, {2.000, 2.000, 2.000}},
    {"80", {3.500, 3.500, 3.500}, {3.800, 4.000, 3.900}},
    {"60", {5.3515, 5.3515, 5.3515}, {5.3665, 5.3665, 5.3665}},
    {"40", {7.000, 7.000, 7.000}, {7.200, 7.300, 7.200}},
    {"30", {10.100, 10.100, 10.100}, {10.150, 10.150, 10.150}},
    {"20", {14.000, 14.000, 14.000}, {14.350, 14.350, 14.350}},
    {"17", {18.068, 18.068, 18.068}, {18.168, 18.168, 18.168}},
    {"15", {21.000, 21.000, 21.000}, {21.450, 21.450, 21.450}},
    {"12", {24.890, 24.890, 24.890}, {24.990, 24.990, 24.990}},
    {"10", {28.000, 28.000, 28.000}, {29.700, 29.700, 29.700}},
    {"6", {50.000, 50.000, 50.000}, {52.000, 54.000, 54.000}},
};

constexpr double SAMPLE_STEP_MHZ = 0.001;
constexpr std::size_t MIN_SAMPLES = 200;

}  // namespace

std::vector<Band> band_table(int region) {
    if (region < 1 || region > 3) {
        throw CliError{"--region: " + std::to_string(region) + " is not an IARU region (1, 2 or 3)"};
    }
    const auto r = static_cast<std::size_t>(region - 1);
    std::vector<Band> out;
    for (const BandRow& b : BANDS) out.push_back({b.name, b.lo[r], b.hi[r]});
    return out;
}

std::vector<Band> select_bands(const std::vector<std::string>& names, int region) {
    const std::vector<Band> table = band_table(region);
    std::vector<Band> out;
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
    return std::max(MIN_SAMPLES, static_cast<std::size_t>(std::max(intervals, 0.0)) + 1);
}

double band_sample(double lo, double hi, std::size_t i) {
    const std::size_t n = band_sample_count(lo, hi);
    const double step = (hi - lo) / static_cast<double>(n - 1);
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
        if (!(u[i] > u[i - 1] && u[i] >= u[i + 1])) continue;
        // Golden-section search for the maximum in [f[i-1], f[i+1]].
        const double g = (std::sqrt(5.0) - 1) / 2;
        double a = f[i - 1], b = f[i + 1];
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double u1 = u3_at(base, x1), u2 = u3_at(base, x2);
        for (int it = 0; it < 60 && (b - a) > 1e-12 * b; ++it) {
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
