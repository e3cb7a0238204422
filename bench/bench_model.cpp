// The antenna model's cost: the integral at the reference arguments and along
// its whole range, CALCULATE for the worked examples and the largest practical
// case, and beside them the cost of one strip (one cosine and one division,
// over varying arguments) for exactly the strips each case integrates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "model/model.h"

namespace {

using namespace coaxleak;

struct Case {
    const char* name;
    CaseData cd;
};

const Case kCases[] = {
    {"example1", case_inputs(20, 2, 10, 6.4, 10, 7.1)},
    {"example2", case_inputs(10.2, 1.65, 10.5, 9.5, 5, 14.15)},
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

const double kReferenceArgs[] = {std::numbers::pi / 300, 0.5, 1, std::numbers::pi / 2, 2.5,
                                 3, 3.5, 10, 30};

void BM_Radohms(benchmark::State& state) {
    const double R = kReferenceArgs[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(RADOHMS(opaque(R)));
    }
    state.counters["radians"] = R;
    state.counters["strips"] = radohms_strips(R);
}
BENCHMARK(BM_Radohms)->DenseRange(0, 8);

// The cost curve: time grows with the strip count, about six per radian.
void BM_RadohmsRange(benchmark::State& state) {
    const double R = static_cast<double>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RADOHMS(opaque(R)));
    }
    const double strips = radohms_strips(R);
    state.counters["strips"] = strips;
    state.counters["ns_per_strip"] = benchmark::Counter(
        strips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RadohmsRange)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RadohmsRange)->Arg(10000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Beyond the strip range the closed form answers at once.
void BM_RadohmsBeyond(benchmark::State& state) {
    const double R = state.range(0) == 0 ? 4e8 : 1e300;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RADOHMS(opaque(R)));
    }
    state.counters["radians"] = R;
}
BENCHMARK(BM_RadohmsBeyond)->Arg(0)->Arg(1);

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
    state.counters["ns_per_strip"] = benchmark::Counter(
        strips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StripBaseline)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
