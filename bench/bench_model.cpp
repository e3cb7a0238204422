// SPDX-License-Identifier: GPL-3.0-or-later
// The antenna model's cost: the integral at the reference arguments and along
// its whole range, CALCULATE for the worked examples and the largest practical
// case, and beside them the cost of one strip (one cosine and one division,
// over varying arguments) for exactly the strips each case integrates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "model/braid_line.h"
#include "model/field_junction.h"
#include "model/model.h"
#include "support/examples.h"

namespace {

using namespace coaxleak;

struct Case {
    const char* name;
    CaseData cd;
};

const Case kCases[] = {
    {"example1", coaxleak::testing::EXAMPLE_1.inputs},
    {"example2", coaxleak::testing::EXAMPLE_2.inputs},
    // 1000 m dipole at 1000 MHz, 10 m of braid: 62,838 + 1,260 strips.
    {"largest", case_inputs(1000, 2, 10, 6.4, 10, 1000)},
};

// Hides a value from the optimiser, so that no call is folded or hoisted. (The
// library's DoNotOptimize on a double lvalue can pick a general register under
// GCC 12 and hand back a garbled value; taking the address avoids that.)
template <class T>
T opaque(T value) {
    benchmark::DoNotOptimize(&value);
    benchmark::ClobberMemory();
    return value;
}

const double kReferenceArgs[] = {std::numbers::pi / 300, 0.5, 1, std::numbers::pi / 2, 2.5, 3, 3.5, 10, 30};

void BM_Radohms(benchmark::State& state) {
    const double R = kReferenceArgs[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(RADOHMS(opaque(R)));
    }
    state.counters["radians"] = R;
    state.counters["strips"] = radohms_strips(R);
}
BENCHMARK(BM_Radohms)->DenseRange(0, 8);

// The strip sum's cost curve: time grows with the strip count, about six per
// radian (RADOHMS takes the closed form above RADOHMS_STRIP_SUM_LIMIT).
void BM_RadohmsRange(benchmark::State& state) {
    const double R = static_cast<double>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(radohms_strip_sum(opaque(R)));
    }
    const double strips = radohms_strips(R);
    state.counters["strips"] = strips;
    state.counters["ns_per_strip"] =
        benchmark::Counter(strips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RadohmsRange)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RadohmsRange)->Arg(10000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Both sides of the switch to the closed form: the last strip sum, the
// first closed form, and the closed form beyond the strip range.
void BM_RadohmsSwitch(benchmark::State& state) {
    const double args[] = {RADOHMS_STRIP_SUM_LIMIT, std::nextafter(RADOHMS_STRIP_SUM_LIMIT, 1e300), 4e8, 1e300};
    const double R = args[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(RADOHMS(opaque(R)));
    }
    state.counters["radians"] = R;
    state.counters["strips"] = R <= RADOHMS_STRIP_SUM_LIMIT ? radohms_strips(R) : 0;
}
BENCHMARK(BM_RadohmsSwitch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_Calculate(benchmark::State& state) {
    CaseData cd = kCases[state.range(0)].cd;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&cd);
        benchmark::ClobberMemory();
        CALCULATE(cd);
        benchmark::DoNotOptimize(cd.SWR + 0);
    }
    CalculateLocals l;
    CALCULATE(cd, l);
    state.SetLabel(kCases[state.range(0)].name);
    state.counters["strips"] = radohms_strips(l.ARG6) + radohms_strips(cd.B3);
}
BENCHMARK(BM_Calculate)->DenseRange(0, 2);

// The braid along a route, with its current profile (I3MAX, where, I_SHACK),
// beside CALCULATE: route down, down then along the ground at 3 H, a slope of
// 2 H, and the ground route with a choke a quarter of the way down; example 1.
void BM_CalculateRoute(benchmark::State& state) {
    const CaseData in = kCases[0].cd;
    const double H = in.H;
    const BraidPath paths[] = {{BraidRoute::down, H, 0.3},
                               {BraidRoute::ground, 3 * H, 0.3},
                               {BraidRoute::slope, 2 * H, 0.3},
                               {BraidRoute::ground, 3 * H, 0.3}};
    const char* names[] = {"down", "ground 3H", "slope 2H", "ground 3H, choke at C/4"};
    const auto k = static_cast<std::size_t>(state.range(0));
    const BraidChoke choke{0.75 * H, 1000, 500};
    const BraidChoke* ch = k == 3 ? &choke : nullptr;
    BraidFigures bf;
    for (auto _ : state) {
        CaseData cd = opaque(in);
        calculate_route(cd, paths[k], ch, bf);
        benchmark::DoNotOptimize(bf.I3MAX + cd.SWR);
    }
    state.SetLabel(names[k]);
}
BENCHMARK(BM_CalculateRoute)->DenseRange(0, 3);

// The field junction on the same four routes of example 1, beside
// BM_CalculateRoute: worked out from nothing (/0) and with the dipole's
// parts kept from the call before (/1, as a sweep over the coax length or a
// choke scan has them).
void BM_FieldRoute(benchmark::State& state) {
    const CaseData in = kCases[0].cd;
    const double H = in.H;
    const BraidPath paths[] = {{BraidRoute::down, H, 0.3},
                               {BraidRoute::ground, 3 * H, 0.3},
                               {BraidRoute::slope, 2 * H, 0.3},
                               {BraidRoute::ground, 3 * H, 0.3}};
    const char* names[] = {"down", "ground 3H", "slope 2H", "ground 3H, choke at C/4"};
    const auto k = static_cast<std::size_t>(state.range(0));
    const bool cached = state.range(1) != 0;
    const BraidChoke choke{0.75 * H, 1000, 500};
    const BraidChoke* ch = k == 3 ? &choke : nullptr;
    FieldFigures ff;
    FieldCache cache;
    for (auto _ : state) {
        const CaseData cd = opaque(in);
        if (cached) {
            calculate_field(cd, paths[k], ch, ff, &cache);
        } else {
            calculate_field(cd, paths[k], ch, ff);
        }
        benchmark::DoNotOptimize(ff.I3MAX + ff.SWR);
    }
    state.SetLabel(std::string(names[k]) + (cached ? ", cached" : ""));
}
BENCHMARK(BM_FieldRoute)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The grid the field junction was measured on: 80, 40, 20 and 10 m
// (3.6, 7.1, 14.2, 28.5 MHz; L = 142.5 / F), heights 0.15, 0.25 and 0.5
// wavelengths, route down (C = H) and routes ground (h0 0.3 m) and slope
// with C / H = 1.5, 2 and 3: 84 cases, DIA 2 mm, DIA2 7 mm, RG 10 ohms.
struct GridCase {
    CaseData cd;
    BraidPath path;
};
std::vector<GridCase> field_grid() {
    std::vector<GridCase> g;
    for (const double F : {3.6, 7.1, 14.2, 28.5}) {
        for (const double h : {0.15, 0.25, 0.5}) {
            const double H = (h * 300) / F;
            const CaseData cd = case_inputs(142.5 / F, 2, H, 7, 10, F);
            g.push_back({cd, {BraidRoute::down, H, 0.3}});
            for (const BraidRoute r : {BraidRoute::ground, BraidRoute::slope}) {
                for (const double c : {1.5, 2.0, 3.0}) g.push_back({cd, {r, c * H, 0.3}});
            }
        }
    }
    return g;
}

// One field-junction evaluation per grid case, each timed on its own: the
// counters give the median and the worst case's mean time, uncached (/0) and
// with the cache kept (/1, each case once before, so that only the coax part
// is worked out; /2 the same with the ground resistance changing at every
// call, as a key that changes it does). One iteration is the whole grid.
void BM_FieldGrid(benchmark::State& state) {
    std::vector<GridCase> grid = field_grid();
    const bool cached = state.range(0) != 0, rg_key = state.range(0) == 2;
    std::vector<double> total(grid.size(), 0);
    std::vector<FieldCache> caches(grid.size());
    FieldFigures ff;
    for (std::size_t i = 0; i < grid.size(); ++i) calculate_field(grid[i].cd, grid[i].path, nullptr, ff, &caches[i]);
    double runs = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < grid.size(); ++i) {
            if (rg_key) grid[i].cd.RG = grid[i].cd.RG == 10 ? 10.5 : 10;
            const auto t0 = std::chrono::steady_clock::now();
            if (cached) {
                calculate_field(grid[i].cd, grid[i].path, nullptr, ff, &caches[i]);
            } else {
                calculate_field(grid[i].cd, grid[i].path, nullptr, ff);
            }
            benchmark::DoNotOptimize(ff.SWR + 0);
            total[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        runs += 1;
    }
    std::vector<double> mean(total.size());
    for (std::size_t i = 0; i < total.size(); ++i) mean[i] = total[i] / runs * 1e6;
    std::sort(mean.begin(), mean.end());
    const std::size_t n = mean.size();
    state.counters["median_us"] = (mean[(n - 1) / 2] + mean[n / 2]) / 2;
    state.counters["worst_us"] = mean.back();
    state.counters["cases"] = static_cast<double>(n);
    state.SetLabel(rg_key ? "84 cases, cached, RG changing" : (cached ? "84 cases, cached" : "84 cases"));
}
BENCHMARK(BM_FieldGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One strip's irreducible work, in a loop of the integral's shape: the sample
// point by a real division, then one cosine of it. The argument changes with
// every sample, so nothing can be hoisted out of the loop.
double strip_baseline(double R, std::int32_t STRIPS) {
    const double N = static_cast<double>(STRIPS);
    double acc = 0;
    for (std::int32_t I = 1; I < STRIPS; ++I) {
        const double T = static_cast<double>(I) / N;
        acc += std::cos(T * R);
    }
    return acc;
}

// The baseline for exactly the two integrals CALCULATE forms for a case.
void BM_StripBaseline(benchmark::State& state) {
    CaseData cd = kCases[state.range(0)].cd;
    CalculateLocals l;
    CALCULATE(cd, l);
    const double R1 = l.ARG6, R3 = cd.B3;
    const std::int32_t S1 = radohms_strips(R1), S3 = radohms_strips(R3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip_baseline(opaque(R1), opaque(S1)));
        benchmark::DoNotOptimize(strip_baseline(opaque(R3), opaque(S3)));
    }
    const double strips = S1 + S3;
    state.SetLabel(kCases[state.range(0)].name);
    state.counters["strips"] = strips;
    state.counters["ns_per_strip"] =
        benchmark::Counter(strips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StripBaseline)->DenseRange(0, 2);

// ---------------------------------------------------------------------------
// `bench_model --radohms-difference [per-decade] [threads] [top]`: the
// relative difference between the strip sum and the closed form over the
// range where both exist, from 1000 radians (below that the closed form's
// series is not meant) to `top` (default: the end of the strip range), at `per-decade` log-spaced arguments
// per decade (default 10), each moved by a fraction of a radian so that the
// samples fall at every phase of cos R, plus both ends and both sides of the
// switch. Prints the largest difference below the switch,
// above it, and the arguments where they occur.

struct Difference {
    double R = 0, rel = 0;
};

int radohms_difference(int per_decade, int threads, double hi) {
    std::vector<double> args;
    const double lo = 1000;
    const int steps = static_cast<int>(std::ceil(std::log10(hi / lo) * per_decade));
    for (int i = 0; i <= steps; ++i) {
        const double R = std::min(hi, lo * std::pow(10.0, static_cast<double>(i) / per_decade));
        args.push_back(std::min(hi, R + std::fmod(0.618033988749895 * i, 1.0) * 3.1));
    }
    for (double R : {lo, RADOHMS_STRIP_SUM_LIMIT, std::nextafter(RADOHMS_STRIP_SUM_LIMIT, hi), hi}) args.push_back(R);
    std::sort(args.begin(), args.end(), [](double a, double b) { return a > b; });  // the slowest first
    std::vector<Difference> out(args.size());
    std::atomic<std::size_t> next{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < args.size();) {
                const double strip = radohms_strip_sum(args[i]), closed = radohms_far(args[i]);
                out[i] = {args[i], std::fabs(strip - closed) / std::fabs(closed)};
            }
        });
    for (auto& th : pool) th.join();
    Difference below, above;
    for (const Difference& d : out) {
        Difference& side = d.R <= RADOHMS_STRIP_SUM_LIMIT ? below : above;
        if (d.rel >= side.rel) side = d;
    }
    std::sort(out.begin(), out.end(), [](const Difference& a, const Difference& b) { return a.R < b.R; });
    for (const Difference& d : out) std::printf("R %.6f  relative difference %.3e\n", d.R, d.rel);
    std::printf("%zu arguments, %.0f s\n", out.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::printf("largest from 1000 to the switch (%g): %.3e at R = %.6f\n", RADOHMS_STRIP_SUM_LIMIT, below.rel,
                below.R);
    std::printf("largest above the switch to %.1f: %.3e at R = %.6f\n", hi, above.rel, above.R);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--radohms-difference") == 0) {
        const double top = argc >= 5 ? std::min(std::atof(argv[4]), RADOHMS_MAX_SAMPLED) : RADOHMS_MAX_SAMPLED;
        return radohms_difference(argc >= 3 ? std::atoi(argv[2]) : 10, argc >= 4 ? std::atoi(argv[3]) : 4, top);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
