// SPDX-License-Identifier: GPL-3.0-or-later
// coaxleak-cli's sweeps, in-process: the whole run from the argument list to
// the finished output text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"

namespace {

const std::vector<std::string> CASE = {"--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"};

std::vector<std::string> sweep_args(const std::string& freq, const std::string& coax, const std::string& threads) {
    std::vector<std::string> a{"sweep"};
    a.insert(a.end(), CASE.begin(), CASE.end());
    a.insert(a.end(), {"--freq-mhz", freq, "--coax-m", coax});
    if (!threads.empty()) a.insert(a.end(), {"--threads", threads});
    return a;
}

void run(benchmark::State& state, const std::vector<std::string>& args, double points) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The rows stream to /dev/null, as a redirected run writes them.
        std::FILE* sink = std::fopen("/dev/null", "wb");
        coaxleak::cli::Output out(sink);
        std::ostringstream err;
        if (coaxleak::cli::run_cli(args, out, err) != 0 || !out.finish()) state.SkipWithError("run failed");
        bytes += out.written();
        std::fclose(sink);
    }
    state.counters["points/s"] =
        benchmark::Counter(points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// 1 to 30 MHz in 1 kHz steps: 29,001 points to CSV, on one thread.
void BM_Sweep1D_29k_OneThread(benchmark::State& state) { run(state, sweep_args("1:30:0.001", "10", "1"), 29001); }
BENCHMARK(BM_Sweep1D_29k_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on every core.
void BM_Sweep1D_29k(benchmark::State& state) { run(state, sweep_args("1:30:0.001", "10", ""), 29001); }
BENCHMARK(BM_Sweep1D_29k)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 to 30 MHz in 100 Hz steps: 290,001 points on every core, streamed out.
void BM_Sweep1D_290k(benchmark::State& state) { run(state, sweep_args("1:30:0.0001", "10", ""), 290001); }
BENCHMARK(BM_Sweep1D_290k)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 frequencies x 1000 coax lengths on every core.
void BM_Sweep2D_1M(benchmark::State& state) {
    run(state, sweep_args("1:30.97:0.03", "5:29.975:0.025", ""), 1000.0 * 1000.0);
}
BENCHMARK(BM_Sweep2D_1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The field junction: 1 to 30 MHz in 10 kHz steps (2,901 points, a frequency
// sweep keeps nothing between points) on one thread, in 1 kHz steps (29,001)
// on every core; and a coax-length sweep at one frequency (5 to 30 m in 1 cm
// steps, 2,501 points), where each thread keeps the dipole's part.
void BM_SweepField_3k_OneThread(benchmark::State& state) {
    std::vector<std::string> a = sweep_args("1:30:0.01", "10", "1");
    a.insert(a.end(), {"--junction", "field"});
    run(state, a, 2901);
}
BENCHMARK(BM_SweepField_3k_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepField_29k(benchmark::State& state) {
    std::vector<std::string> a = sweep_args("1:30:0.001", "10", "");
    a.insert(a.end(), {"--junction", "field"});
    run(state, a, 29001);
}
BENCHMARK(BM_SweepField_29k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepFieldCoax_2k5_OneThread(benchmark::State& state) {
    std::vector<std::string> a = sweep_args("7.1", "5:30:0.01", "1");
    a.insert(a.end(), {"--junction", "field"});
    run(state, a, 2501);
}
BENCHMARK(BM_SweepFieldCoax_2k5_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
