// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows worked out on every core and written out in order as they finish, so
// that memory does not grow with the rows.
#include <algorithm>
#include <cstddef>
#include <string>

#include "analysis/parallel.h"
#include "cmdline/output.h"
#include "cmdline/progress.h"
#include "cmdline/run_control.h"

namespace coaxleak::cmdline {

// Rows 0..N-1 in chunks of CHUNK on THREADS threads (0: every core): FILL(i,
// text) appends row i to its chunk's text (called from several threads at
// once), and each chunk goes to OUT in order as it finishes, moving PROGRESS
// on. Stops early when CONTROL asks or a write fails; true when every row
// went out.
template <class Fill>
bool stream_rows(Output& out, const RunControl& control, Progress& progress, std::size_t n, std::size_t chunk,
                 unsigned threads, Fill&& fill) {
    double done = 0;
    const auto end = [&](std::size_t t) { return std::min(n, (t + 1) * chunk); };
    analysis::ordered_tasks((n + chunk - 1) / chunk, threads, 2 * analysis::worker_count(threads),
                            [&](std::size_t t) {
                                std::string text;
                                for (std::size_t i = t * chunk; i < end(t) && !control.stop_requested(); ++i)
                                    fill(i, text);
                                return text;
                            },
                            [&](std::size_t t, std::string&& text) {
                                done += static_cast<double>(end(t) - t * chunk);
                                progress.update(done);
                                return out.emit(text);
                            },
                            [&] { return control.stop_requested(); });
    progress.clear();
    return !control.stop_requested() && !out.failed();
}

}  // namespace coaxleak::cmdline
