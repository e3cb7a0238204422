#pragma once
// Sweeping one case over frequency and/or coax length.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "model/CaseData.h"
#include "plot/plot.h"

namespace coaxleak {

enum class SweepFormat { Csv, Jsonl };

struct SweepPlan {
    CaseData base;      // the inputs that are not swept, raised to their minima
    Range freq;         // MHz; one point when not swept
    Range coax;         // m; one point when not swept
    bool freq_swept = false;
    bool coax_swept = false;
    unsigned threads = 0;  // 0: every core
};

// The case at point (row, col): coax length coax.at(row), frequency
// freq.at(col), each raised to its minimum, then CALCULATE.
CaseData sweep_point(const SweepPlan& s, std::size_t row, std::size_t col);

// SweepGrid (plot/plot.h): U3 and SWR of every point, row-major (row = coax
// length, col = frequency), with the input values used (after the minima).

// Computes every point (in chunks of consecutive points, in parallel) and
// appends the header and one line per point to OUT, ordered by coax length,
// then frequency. Fills GRID when not null.
void run_sweep(const SweepPlan& s, SweepFormat fmt, Output& out, SweepGrid* grid);

}  // namespace coaxleak
