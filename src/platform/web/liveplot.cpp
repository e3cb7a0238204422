// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/liveplot.h"

#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "plot/plot.h"

namespace coaxleak {

LivePlot live_plot(const CaseData& cd) {
    LivePlot p;
    if (!(cd.L >= MIN_L && cd.DIA >= MIN_DIA && cd.H >= MIN_H && cd.DIA2 >= MIN_DIA2 && cd.RG >= MIN_RG &&
          cd.F >= MIN_F) ||
        !std::isfinite(cd.F * 2)) {
        return p;
    }
    p.shown = true;
    p.start = cd.F / 2;
    p.stop = cd.F * 2;
    p.step = (p.stop - p.start) / LIVE_PLOT_STEPS;
    // The last index is the one nearest to stop, as a sweep range counts it.
    p.count = static_cast<std::size_t>(std::floor((p.stop - p.start) / p.step + 0.5)) + 1;

    // The case as a sweep over frequency sees it: the frequency of each point
    // raised to its minimum, the other inputs as they are.
    CaseData base = case_inputs(cd.L, cd.DIA, cd.H, cd.DIA2, cd.RG, MIN_F);
    // The points the picture draws, kept as coaxleak-cli's sweep keeps them.
    LineThinner thin(std::max(p.start, MIN_F), std::max(p.start + static_cast<double>(p.count - 1) * p.step, MIN_F));
    for (std::size_t i = 0; i < p.count; ++i) {
        CaseData pt = base;
        pt.F = std::max(p.start + static_cast<double>(i) * p.step, MIN_F);
        CALCULATE(pt);
        thin.add(pt.F, pt.U3, pt.SWR, pt.I3);
    }
    const SweepGrid g = thin.finish(true);
    p.svg = plot_line_svg(g, true, amateur_bands(1), case_caption(base, true, false));
    std::string label = "F = ";
    append_shortest(label, cd.F);
    label += " MHz";
    p.marker = plot_line_marker_svg(g, cd.F, label);
    const std::size_t end = p.svg.rfind("</svg>");
    p.svg.insert(end == std::string::npos ? p.svg.size() : end, p.marker);
    return p;
}

}  // namespace coaxleak
