// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live plot of the browser edition: U3 and the SWR against frequency
// from F/2 to 2F for the current inputs, drawn by the same code as
// coaxleak-cli's sweep --plot, with a marker at F. Pure: no page code.
#include <cstddef>
#include <string>

#include "model/CaseData.h"

namespace coaxleak {

// Intervals of the frequency sweep.
inline constexpr int LIVE_PLOT_STEPS = 300;

struct LivePlot {
    bool shown = false;  // false until all six inputs are at least their minima
    double start = 0;    // MHz; the i-th point is start + i * step, as a
    double stop = 0;     // sweep range start:stop:step of coaxleak-cli
    double step = 0;
    std::size_t count = 0;
    std::string svg;     // the picture, marker included
    std::string marker;  // the marker alone, the last element of the picture
};

// The plot for the inputs of CD (its figures are not used).
LivePlot live_plot(const CaseData& cd);

}  // namespace coaxleak
