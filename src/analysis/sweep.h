// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sweeping one case over frequency and/or coax length, in chunks of
// consecutive points computed in parallel and handed on in order.
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "analysis/parallel.h"
#include "analysis/range.h"
#include "analysis/route.h"
#include "model/CaseData.h"
#include "model/feed.h"

namespace coaxleak::analysis {

struct SweepPlan {
    CaseData base;              // the inputs that are not swept, raised to their minima
    Range freq;                 // MHz; one point when not swept
    Range coax;                 // m; one point when not swept
    Impedance z0 = PROGRAM_Z0;  // the feedline of the SWR figure
    CaseRoute route;            // the braid's route; the swept coax is the coax length
    unsigned threads = 0;       // 0: every core

    std::size_t points() const { return freq.count * coax.count; }
};

// The case at point (row, col): coax length coax.at(row), frequency
// freq.at(col), each raised to its minimum, then CALCULATE; SWR against z0.
CaseData sweep_point(const SweepPlan& s, std::size_t row, std::size_t col);
// The same point with its braid figures and the coax length.
RoutedCase sweep_routed_point(const SweepPlan& s, std::size_t row, std::size_t col);

// The x of point K in a line plot of S: its frequency where that is swept,
// else its coax length, raised to the minimum.
double sweep_x(const SweepPlan& s, std::size_t k);

// Points per task, taken in output order regardless of where rows end.
inline constexpr std::size_t SWEEP_CHUNK_POINTS = 2048;

// Runs the whole sweep: for each chunk of consecutive points (point k is row
// k / freq.count, column k % freq.count) a fresh CHUNK is filled by
// PER_POINT(chunk, k, cd) on a worker thread, and CONSUME(chunk) receives the
// chunks in order on the calling thread (PER_POINT may take the point as a
// const RoutedCase& instead, for its braid figures and coax length) (returning false stops the run), with
// at most a few chunks per thread in flight. STOP() is asked between chunks.
// Returns the number of chunks consumed.
template <class Chunk, class PerPoint, class Consume, class Stop>
std::size_t sweep_stream(const SweepPlan& s, PerPoint&& per_point, Consume&& consume, Stop&& stop) {
    const std::size_t nf = s.freq.count;
    const std::size_t total = s.points();
    const std::size_t tasks = (total + SWEEP_CHUNK_POINTS - 1) / SWEEP_CHUNK_POINTS;
    const std::size_t window = 2 * static_cast<std::size_t>(worker_count(s.threads));
    return ordered_tasks(
        tasks, s.threads, window,
        [&](std::size_t t) {
            Chunk chunk;
            const std::size_t first = t * SWEEP_CHUNK_POINTS;
            const std::size_t last = std::min(total, first + SWEEP_CHUNK_POINTS);
            for (std::size_t k = first; k < last; ++k) {
                if ((k & 255) == 0 && stop()) break;
                if constexpr (std::is_invocable_v<PerPoint&, Chunk&, std::size_t, const RoutedCase&>) {
                    per_point(chunk, k, sweep_routed_point(s, k / nf, k % nf));
                } else {
                    per_point(chunk, k, sweep_point(s, k / nf, k % nf));
                }
            }
            return chunk;
        },
        [&](std::size_t, Chunk&& c) { return consume(std::move(c)); }, stop);
}

}  // namespace coaxleak::analysis
