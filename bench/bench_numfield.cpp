// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of writing and reading number fields. A key press in the command loop
// writes five inputs and fourteen figures, widths 5 to 8 with 0 to 3 decimals.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string>

#include "console/numfield.h"

namespace {

// Values of the sizes the panels show: lengths, diameters, ohms, currents,
// percentages, decibels, and a few that take the rarer paths.
constexpr std::array<double, 12> VALUES = {
    20.1, 1.6, 10.0, 6.5, 0.001, 14.2, 73.0793, -12.345, 0.0004, 99.99, 1234.5678, 0.5,
};

void BM_FormatField(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int decimals = static_cast<int>(state.range(1));
    std::size_t i = 0;
    for (auto _ : state) {
        std::string s = coaxleak::format_field(VALUES[i], width, decimals);
        benchmark::DoNotOptimize(s);
        i = (i + 1) % VALUES.size();
    }
}
BENCHMARK(BM_FormatField)->ArgsProduct({{5, 8}, {0, 1, 2, 3}});

void BM_FormatFieldSpecial(benchmark::State& state) {
    // The exponent form, a value with a tie at the 18th digit, and NAN.
    constexpr std::array<double, 3> special = {1e36, 123456789012345.0625, std::numeric_limits<double>::quiet_NaN()};
    const double v = special[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        std::string s = coaxleak::format_field(v, 8, 3);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FormatFieldSpecial)->DenseRange(0, 2);

// One key press worth of fields: five inputs at 8:3 and fourteen figures.
void BM_FieldsPerKeyPress(benchmark::State& state) {
    constexpr std::array<std::array<int, 2>, 19> fields = {{
        {8, 3}, {8, 3}, {8, 3}, {8, 3}, {8, 3}, {7, 1}, {7, 1}, {7, 1}, {7, 1}, {7, 1},
        {7, 1}, {7, 1}, {6, 2}, {6, 2}, {6, 2}, {5, 0}, {5, 0}, {5, 1}, {5, 1},
    }};
    for (auto _ : state) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string s = coaxleak::format_field(VALUES[i % VALUES.size()], fields[i][0], fields[i][1]);
            benchmark::DoNotOptimize(s);
        }
    }
}
BENCHMARK(BM_FieldsPerKeyPress);

void BM_ParseNumber(benchmark::State& state) {
    constexpr std::array<const char*, 6> runs = {"14.2", "20", ".5", "1e3", "123456789012345678901234567890e-20",
                                                 "12a"};
    std::size_t i = 0;
    for (auto _ : state) {
        double v = 0;
        bool ok = coaxleak::parse_number(runs[i], v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(v);
        i = (i + 1) % runs.size();
    }
}
BENCHMARK(BM_ParseNumber);

}  // namespace

BENCHMARK_MAIN();
