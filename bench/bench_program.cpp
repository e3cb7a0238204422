// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the program's own work per key press, on the in-memory console:
// one whole pass of the command loop through the real driver (limits, echo,
// CALCULATE, WRITERESULTS, the help lines, the key read and its command),
// the results panel alone, and writing one number field.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "console/KeySource.h"
#include "console/ScriptedKeys.h"
#include "console/numfield.h"
#include "console/regions.h"
#include "program/driver.h"
#include "program/printer.h"
#include "program/entry.h"
#include "model/CaseData.h"
#include "model/model.h"
#include "program/results.h"
#include "support/examples.h"

namespace {

using namespace coaxleak;

// The six typed inputs of a case, A to F.
struct Case {
    const char* name;
    std::array<std::string_view, 6> lines;
};

constexpr std::array<Case, 3> CASES = {{
    {"example1", testing::EXAMPLE_1.typed},
    {"example2", testing::EXAMPLE_2.typed},
    // The largest practical inputs: 62,838 strips for the dipole alone.
    {"1000m_1000MHz", {"1000", "2", "10", "6.4", "10", "1000"}},
}};

CaseData case_data(const Case& c) {
    CaseData cd;
    double* fields[] = {&cd.L, &cd.DIA, &cd.H, &cd.DIA2, &cd.RG, &cd.F};
    for (std::size_t i = 0; i < 6; ++i) {
        double v = 0;
        parse_number(c.lines[i], v);
        *fields[i] = v;
    }
    return cd;
}

// Thrown from the key source once the benchmark has run enough passes.
struct PassesDone {};

// Plays "E" at the introduction and the six entries of a case, then hands
// out command keys, one per benchmark iteration, until the benchmark stops.
// Everything up to the first command key is set-up and is not timed: the
// clock starts at the first KeepRunning().
class PassKeys : public KeySource {
public:
    PassKeys(benchmark::State& state, const Case& c, std::string_view cycle) : state_(state), cycle_(cycle) {
        setup_.type("E");
        for (std::string_view line : c.lines) setup_.line(line);
    }

    Key wait_key(const Console& screen) override {
        if (setup_.remaining() > 0) return setup_.wait_key(screen);
        if (!state_.KeepRunning()) throw PassesDone{};
        const char c = cycle_[next_];
        next_ = (next_ + 1) % cycle_.size();
        return Key::ch(static_cast<unsigned char>(c));
    }

private:
    benchmark::State& state_;
    ScriptedKeys setup_;
    std::string_view cycle_;
    std::size_t next_ = 0;
};

// Nothing is printed in these runs.
class NoPrinter : public PrintService {
public:
    void print(const std::string&) override {}
};

// One iteration is one pass of the command loop: the key is acted on, then
// limits, echo, CALCULATE, WRITERESULTS and the help lines run, and the next
// key is read. The keys go down and up in turn, so the case stays put.
void BM_CommandPass(benchmark::State& state, std::string_view keys) {
    const Case& c = CASES[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.name);
    PassKeys source(state, c, keys);
    Console con(source);
    CaseData cd;
    NoPrinter printer;
    try {
        run_program(con, cd, printer);
    } catch (const PassesDone&) {}
    benchmark::DoNotOptimize(con.generation());
}
// The machine is shared: the median of five runs, not one run, is the figure.
BENCHMARK_CAPTURE(BM_CommandPass, slow_freq, std::string_view("09"))
    ->DenseRange(0, 2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CommandPass, length, std::string_view("21"))->DenseRange(0, 1);
BENCHMARK_CAPTURE(BM_CommandPass, ground_loss, std::string_view("87"))->Arg(0);

// The fourteen figures of the results panel, written in place on a
// computed case: the largest share of a pass that is not the model.
void BM_WRITERESULTS(benchmark::State& state) {
    ScriptedKeys none;
    Console con(none);
    CaseData cd = case_data(CASES[static_cast<std::size_t>(state.range(0))]);
    CALCULATE(cd);
    INPUTSCREEN(con);
    RESULTSSCREEN(con);
    for (auto _ : state) {
        WRITERESULTS(con, cd);
        benchmark::ClobberMemory();
    }
    state.SetLabel(CASES[static_cast<std::size_t>(state.range(0))].name);
}
BENCHMARK(BM_WRITERESULTS)->DenseRange(0, 1);

// Writing one number field into the console: positioning, the digits and
// the cells. The results panel's widest field, and the input panel's.
void BM_WriteField(benchmark::State& state) {
    ScriptedKeys none;
    Console con(none);
    W4(con);
    constexpr std::array<double, 4> values = {0.473, 2645.25, -47.5, 49.3125};
    std::size_t i = 0;
    for (auto _ : state) {
        con.GOTOXY(18, 2);
        write_field(con, values[i], 8, 3);
        i = (i + 1) % values.size();
    }
    benchmark::DoNotOptimize(con.generation());
}
BENCHMARK(BM_WriteField);

void BM_WriteValueField(benchmark::State& state) {
    ScriptedKeys none;
    Console con(none);
    W3(con);
    constexpr std::array<double, 4> values = {7.1, 7.171, 14.15, 1000.0};
    std::size_t i = 0;
    for (auto _ : state) {
        write_value_field(con, 72, 3, values[i], 3);
        i = (i + 1) % values.size();
    }
    benchmark::DoNotOptimize(con.generation());
}
BENCHMARK(BM_WriteValueField);

}  // namespace

BENCHMARK_MAIN();
