// SPDX-License-Identifier: GPL-3.0-or-later
// The project's own maths functions beside the C library's, on the same
// arguments, in the ranges the model calls them with: one call per
// argument, 4096 arguments a pass, each result added up so that no call is
// left out; each five times, the median counting. scripts/run-bench prints
// each function's time as a ratio to the C library's from the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "maths/maths.h"

namespace {

std::vector<double> args(double lo, double hi, std::uint64_t seed) {
    std::vector<double> v(4096);
    for (double& x : v) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        x = lo + (hi - lo) * static_cast<double>(seed >> 11) * 0x1p-53;
    }
    return v;
}

// The strip sum's cosines (up to 1e5 radians), the attenuation's exponentials,
// the characteristic resistances' logarithms, the braid current's angles and
// magnitudes, the field junction's inverse hyperbolic sines (lengths over a
// wire's radius, and over twice a height for the image terms).
const std::vector<double> kTrig = args(0, 1e5, 1);
const std::vector<double> kSmallTrig = args(-3.2, 3.2, 2);
const std::vector<double> kHuge = args(1e20, 1e300, 3);
const std::vector<double> kExp = args(-40, 40, 4);
const std::vector<double> kLog = args(1e-3, 1e6, 5);
const std::vector<double> kAsinh = args(0, 1e4, 8);
const std::vector<double> kSmallAsinh = args(0, 8, 9);
const std::vector<double> kPairA = args(-5, 5, 6);
const std::vector<double> kPairB = args(-5, 5, 7);

template <double (*F)(double)>
void one(benchmark::State& state, const std::vector<double>& v) {
    for (auto _ : state) {
        double acc = 0;
        for (double x : v) acc += F(x);
        benchmark::DoNotOptimize(&acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
template <double (*F)(double, double)>
void two(benchmark::State& state) {
    for (auto _ : state) {
        double acc = 0;
        for (std::size_t i = 0; i < kPairA.size(); ++i) acc += F(kPairA[i], kPairB[i]);
        benchmark::DoNotOptimize(&acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPairA.size()));
}

double own_cos(double x) { return coaxleak::maths::cos(x); }
double own_sin(double x) { return coaxleak::maths::sin(x); }
double own_sincos(double x) {
    const auto sc = coaxleak::maths::sincos(x);
    return sc.sin + sc.cos;
}
double own_exp(double x) { return coaxleak::maths::exp(x); }
double own_log(double x) { return coaxleak::maths::log(x); }
double own_asinh(double x) { return coaxleak::maths::asinh(x); }
double own_atan2(double y, double x) { return coaxleak::maths::atan2(y, x); }
double own_hypot(double x, double y) { return coaxleak::maths::hypot(x, y); }
double libc_cos(double x) { return std::cos(x); }
double libc_sin(double x) { return std::sin(x); }
double libc_sincos(double x) { return std::sin(x) + std::cos(x); }
double libc_exp(double x) { return std::exp(x); }
double libc_log(double x) { return std::log(x); }
double libc_asinh(double x) { return std::asinh(x); }
double libc_atan2(double y, double x) { return std::atan2(y, x); }
double libc_hypot(double x, double y) { return std::hypot(x, y); }

#define PAIR1(NAME, ARGS)                                                           \
    void BM_Maths_##NAME##_own(benchmark::State& s) { one<own_##NAME>(s, ARGS); }   \
    void BM_Maths_##NAME##_libc(benchmark::State& s) { one<libc_##NAME>(s, ARGS); } \
    BENCHMARK(BM_Maths_##NAME##_own)->Repetitions(5)->ReportAggregatesOnly(true);   \
    BENCHMARK(BM_Maths_##NAME##_libc)->Repetitions(5)->ReportAggregatesOnly(true);

PAIR1(cos, kTrig)
PAIR1(sin, kTrig)
PAIR1(sincos, kTrig)
PAIR1(exp, kExp)
PAIR1(log, kLog)
PAIR1(asinh, kAsinh)

void BM_Maths_cos_small_own(benchmark::State& s) { one<own_cos>(s, kSmallTrig); }
void BM_Maths_cos_small_libc(benchmark::State& s) { one<libc_cos>(s, kSmallTrig); }
BENCHMARK(BM_Maths_cos_small_own)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Maths_cos_small_libc)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_Maths_cos_huge_own(benchmark::State& s) { one<own_cos>(s, kHuge); }
void BM_Maths_cos_huge_libc(benchmark::State& s) { one<libc_cos>(s, kHuge); }
BENCHMARK(BM_Maths_cos_huge_own)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Maths_cos_huge_libc)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_Maths_asinh_small_own(benchmark::State& s) { one<own_asinh>(s, kSmallAsinh); }
void BM_Maths_asinh_small_libc(benchmark::State& s) { one<libc_asinh>(s, kSmallAsinh); }
BENCHMARK(BM_Maths_asinh_small_own)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Maths_asinh_small_libc)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_Maths_atan2_own(benchmark::State& s) { two<own_atan2>(s); }
void BM_Maths_atan2_libc(benchmark::State& s) { two<libc_atan2>(s); }
BENCHMARK(BM_Maths_atan2_own)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Maths_atan2_libc)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_Maths_hypot_own(benchmark::State& s) { two<own_hypot>(s); }
void BM_Maths_hypot_libc(benchmark::State& s) { two<libc_hypot>(s); }
BENCHMARK(BM_Maths_hypot_own)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Maths_hypot_libc)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
